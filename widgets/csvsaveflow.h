#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// How every export saves a CSV file: ask for a name, add ".csv" when it lacks one (in any
// case), ask before replacing an existing file, write, and say how it went. Each export
// brings its own texts, translated in its own context, and its own writing; what is
// written is made only after the dialogs, so that it holds everything up to then.
struct CsvSaveFlow
{
    using NameProvider = std::function<QString(QWidget *parent, const QString &caption,
                                               const QString &defaultName, const QString &filter)>;
    // What the writing did: written, or the system's reason why not.
    struct Outcome
    {
        bool written = false;
        QString error;
        // Whether success is worth a message (an export of nothing is not).
        bool announce = true;
    };

    QWidget *parent = nullptr;
    QString caption;
    QString defaultName;
    QString filter;
    // Replacing an existing file is confirmed always, or only when ".csv" was added to the
    // name that the save dialog had already confirmed.
    bool confirmOnlyAddedSuffix = false;
    // %1 is the file's native name in each; %2 the reason in `errorText`.
    QString existsTitle;
    QString existsQuestion;
    QString errorTitle;
    QString errorText;
    QString successTitle;
    QString successText;
    // The save-file dialog when empty. A provider answers with a name only, so `write` is used.
    NameProvider askName;
    using Write = std::function<Outcome(const QString &fileName)>;
    Write write;

    // Further file types the save dialog offers after `filter`, which stays the one chosen at
    // first; each is written its own way when the user picks it.
    struct FileType
    {
        QString filter;
        Write write;
    };
    QList<FileType> otherTypes;

    // Returns whether a file was written.
    bool run() const;
};
