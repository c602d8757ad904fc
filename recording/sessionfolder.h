#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <vector>

// The folder the session files live in: new names, the files a crash left behind, and the
// limits on what is kept.
//
// A file is in use while its lock file (SessionWriter::lockPath) is held by a running
// process; such files are never touched here. A file that ends with an end block ended
// cleanly; any other one, not in use, was left by a run that did not end cleanly. A file that
// holds no frame is of no use to anyone: it is never offered and goes at the next clean-up.
class SessionFolder
{
public:
    static constexpr std::chrono::hours defaultMaxAge{7 * 24};
    static constexpr qint64 defaultMaxBytes = qint64(1) << 30;

    // QStandardPaths::AppDataLocation + "/sessions".
    static QString defaultPath();
    // What every session file's name ends with: ".tvsession".
    static QString fileSuffix();

    explicit SessionFolder(const QString &location = defaultPath());

    QString path() const { return folder; }

    // A name for a new session file, in a folder that exists (made if needed); empty when it
    // cannot be made. Names sort by their start time.
    QString newSessionPath(const QDateTime &now = QDateTime::currentDateTime()) const;

    struct Unfinished
    {
        QString path;
        qint64 frames = 0;
        QDateTime startedAt;
    };
    // Files left by runs that did not end cleanly and not answered yet, oldest first, with
    // their frames (sound blocks only) and start. Files without a frame are left out.
    std::vector<Unfinished> unfinished() const;

    // Who puts the end on a file that its writer did not end.
    enum class EndedBy {
        // Recovery of a file a crash left: its end block says so (SessionReader::endedByRecovery).
        Recovery,
        // The program itself, right after its writer failed during a measurement.
        Program,
    };
    // Ends a file left by a crash once it has been recovered or declined: a torn tail is cut
    // off and the end block appended, so the file counts as a clean one from then on. Returns
    // an empty string, or the system's reason.
    static QString markEnded(const QString &path, EndedBy by = EndedBy::Recovery);

    // A file left by a crash has been recovered or declined: it is ended (markEnded) or, when
    // it cannot be (a read-only file or folder), remembered as answered, so that it is never
    // offered twice. Returns an empty string, or the system's reason it could not be ended.
    static QString markAnswered(const QString &path);
    // Whether the file was answered without getting its end.
    static bool isAnswered(const QString &path);

    // Gives the answered files of the folder that can be ended by now their end and forgets
    // those that are gone. Then removes the files that hold no frame, clean and answered
    // files older than `maxAge` (by their last write), then the oldest clean and answered ones
    // until they take no more than `maxBytes`. Returns the removed paths. A removed file's
    // name file (namePath) goes with it, and so does one whose session file is gone.
    QStringList cleanUp(const QDateTime &now = QDateTime::currentDateTime(),
                        std::chrono::hours maxAge = defaultMaxAge, qint64 maxBytes = defaultMaxBytes) const;

    // Whether the file ends with an end block: looks at its last bytes only.
    static bool endedCleanly(const QString &path);
    // Whether a running process holds the file's lock.
    static bool inUse(const QString &path);

    // The session files of the folder, by name (so by start time), oldest first.
    QStringList sessionFiles() const;

    // Where the name a user gave a recording is kept: a small file beside the session file
    // (its name + ".name"), never inside it. Not a session file itself, so never listed here.
    static QString namePath(const QString &sessionPath);
    // Removes a session file and its name file. Returns whether the session file is gone.
    static bool removeSession(const QString &path);

private:

    QString folder;
};
