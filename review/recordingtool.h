#pragma once

#include "review/recordingcatalog.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QIODevice;

// The command-line tool `tavlin-recordings`: lists the recordings of the session folder, shows
// one's summary and damage, and exports its frames or its intervals, to a file or to standard
// output. Everything but opening the standard streams and choosing the language lives here.
//
//   tavlin-recordings [--folder DIR] [--language en|pl] COMMAND [ARGUMENTS]
//     list
//     show RECORDING
//     frames RECORDING [--sensor 1|2] [--from MS] [--to MS] [--output FILE]
//     intervals RECORDING [--sensitivity MM] [--sensor 1|2] [--format report|table] [--output FILE]
//
// RECORDING is a session file's path, its name in the folder, or its number in `list` (1 the
// newest). The exit status is one of ExitCode; every message goes to the error stream.
class RecordingTool
{
    Q_DECLARE_TR_FUNCTIONS(RecordingTool)

public:
    enum ExitCode {
        Success = 0,
        // The output file or stream could not be written.
        OutputFailed = 1,
        // The command line is not one the tool takes.
        Usage = 2,
        // No such recording, or the file cannot be opened.
        NotFound = 3,
        // The file is damaged: what could be read was written, and the message says where.
        Damaged = 4,
        // Not a session file, or one of a version this program cannot read.
        Foreign = 5,
    };

    // What the tool writes goes to `out`, messages to `err`; both open for writing.
    RecordingTool(QIODevice *out, QIODevice *err, const QString &version);

    // `arguments` without the program's name.
    int run(const QStringList &arguments);

    // The value of --language, as main() needs it before anything is said; empty without one.
    static QString languageOption(const QStringList &arguments);
    // The languages --language takes.
    static QStringList languages();

private:
    struct Options;

    int list(const Options &options);
    int show(const Options &options);
    int frames(const Options &options);
    int intervals(const Options &options);

    // The session file RECORDING names; empty, with the message said, when there is none.
    QString locate(const Options &options);
    // Says `problem` and gives the exit status of a file the reader found so.
    int unreadable(SessionReader::Status status, const QString &problem);
    int usageError(const QString &message);
    void say(const QString &message);
    bool write(QStringView text);
    QString help() const;

    QIODevice *out;
    QIODevice *err;
    QString version;
    bool outputFailed = false;
};
