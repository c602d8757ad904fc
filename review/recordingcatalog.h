#pragma once

#include "recording/sessionfolder.h"
#include "recording/sessionreader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// What a list of recordings shows of one session file.
struct RecordingSummary
{
    QString path;
    // Given by the user, kept in a name file beside the session file (SessionFolder::namePath),
    // never inside it; empty when none was given.
    QString name;
    // Local time.
    QDateTime startedAt;
    // From the start to the last frame's arrival.
    qint64 spanMs = 0;
    // Frames per sensor (port 1, port 2).
    std::array<qint64, 2> frames{0, 0};
    bool endedCleanly = false;
    // Ended by recovery after a crash rather than by the program that recorded it.
    bool recovered = false;
    // Being written now (SessionFolder::inUse).
    bool running = false;
    qint64 sizeBytes = 0;
    SessionReader::Status status = SessionReader::Status::Ok;
    // What is wrong with the file, in the current language; empty when it is whole.
    QString problem;
    // Skipped stretches. The block a running recording is writing is not damage and not listed.
    std::vector<SessionReader::Damage> damage;

    // Whether its frames can be read at all.
    bool readable() const { return status == SessionReader::Status::Ok; }
    qint64 totalFrames() const { return frames[0] + frames[1]; }
};

// The recordings of a session folder: listed, described, named and removed.
class RecordingCatalog
{
    Q_DECLARE_TR_FUNCTIONS(RecordingCatalog)

public:
    explicit RecordingCatalog(const QString &folder = SessionFolder::defaultPath());

    QString folder() const { return location; }

    // Every session file of the folder, newest first (by start; files that cannot be read by
    // their names, which sort by start too).
    std::vector<RecordingSummary> list() const;

    // One file, described from its index (SessionReader::index()): a file that ended with one
    // is described from its last blocks, any other one by reading its blocks. Damage within the
    // blocks of a file that ended with an index shows only once they are read (checkBlocks()).
    static RecordingSummary summarize(const QString &path);
    // Checks every block of the described file by its checksums, without decoding it, and puts
    // the damage found, and its words, into `summary`.
    static void checkBlocks(RecordingSummary &summary);

    // The name the user gave the recording; empty when none.
    static QString nameOf(const QString &path);
    // Gives the recording a name (on one line, runs of white space made one space); an empty
    // name removes it. False, with the reason in `error` (translated), when the name file
    // cannot be written.
    static bool rename(const QString &path, const QString &name, QString *error);
    // Removes the session file and its name. A recording being written is refused. False, with
    // the reason in `error` (translated), when the file stays.
    static bool remove(const QString &path, QString *error);

    // What is wrong with a file as a reader found it, in the current language: why it cannot be
    // read, or where its damage lies; empty when it was read whole. Every part of the program
    // that reads a recording for the user says it with these words.
    static QString problemText(const QString &path, SessionReader::Status status, const QString &errorString,
                               quint16 version, const std::vector<SessionReader::Damage> &damage);

private:
    QString location;
};
