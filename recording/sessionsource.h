#pragma once

#include "recording/syncedbatches.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QFile;

// The batches of a session file as a raw view can read them back once it has let go of its
// own copy. Batches are counted per port, empty ones not at all, in the order of the file.
//
// From hold() on the file stays open, so that what is on the disk can still be read when the
// file is removed or replaced underneath while the program runs.
class SessionSource
{
public:
    SessionSource(const QString &path, std::shared_ptr<const SyncedBatches> synced);
    ~SessionSource();
    SessionSource(const SessionSource &) = delete;
    SessionSource &operator=(const SessionSource &) = delete;

    QString path() const { return sessionPath; }
    // Batches of `port` that are on the disk.
    qint64 syncedBatches(int port) const { return synced->of(port); }
    // No batch will be added to the file any more.
    bool isFinal() const { return synced->isFinal(); }

    // Opens the file for reading, if it is not open yet; false when it cannot be opened.
    bool hold();

    // Calls `visit` with the text of the batches [first, first + count) of `port`, in order,
    // until it returns false. Returns false when the file could not give them all.
    bool readBatches(int port, qint64 first, qint64 count,
                     const std::function<bool(const QString &text)> &visit) const;

private:
    const QString sessionPath;
    const std::shared_ptr<const SyncedBatches> synced;
    std::unique_ptr<QFile> file;
};
