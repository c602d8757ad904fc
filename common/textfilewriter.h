#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

// Writes UTF-8 text (no byte-order mark, platform line ends) to a file as a whole or not at
// all: the text goes to a temporary file that replaces the target only once every byte has
// been written, so a failure leaves an existing file as it was. Where the folder refuses the
// temporary file but the file itself may be written, the file is written in place instead.
//
// The text can be handed over in pieces (open, append..., commit), so an export never needs
// to hold all of it at once.
class TextFileWriter
{
public:
    explicit TextFileWriter(const QString &path);
    // Discards the new text unless commit() succeeded.
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;

    // False, with errorString() set, when the file cannot be created.
    bool open();
    // Adds text; every "\n" becomes the platform's line end. Returns false once anything
    // has failed: further text is then ignored, and commit() reports the failure.
    bool append(QStringView text);
    // Writes what is left and puts the file in place. False, with errorString() set, when
    // any of the text could not be written.
    bool commit();
    // The system's description of the first failure.
    QString errorString() const { return error; }

    // The whole text at once. Returns an empty string on success, otherwise the system's
    // description of the failure.
    static QString write(const QString &path, const QString &text);

private:
    void encode(QStringView text);
    bool writePending();
    void discard();
    void fail(const QString &reason);

    QSaveFile file;
    QStringEncoder encoder{QStringEncoder::Utf8};
    QByteArray pending;
    QString error;
    bool failed = false;
};
