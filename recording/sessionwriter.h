#pragma once

#include "recording/recordedbatch.h"
#include "recording/syncedbatches.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QFile;
class QLockFile;
class BlockCodec;

// Records the batches of a measurement to a session file on a thread of its own.
//
// append() only queues the batch (its text is shared, not copied); the thread compresses
// the queued batches into blocks, one port per block, and every `syncInterval` writes them and
// makes the system put them on the disk, so a crash loses at most the last interval. Blocks of
// different ports are written one after the other: within a port the order is kept, between
// ports the arrival stamps tell.
//
// While it writes, the writer holds a lock file next to the session file (lockPath()): the
// file is in use, not left by a crash. A failure (the folder cannot be written, the disk is
// full, the file was removed, the disk does not keep up) ends the recording: failed() is
// emitted once with the system's reason, and append() refuses everything after. The caller is
// never held up by the disk and never sees an exception.
class SessionWriter : public QObject
{
    Q_OBJECT

public:
    using Stamp = RecordedBatch::Stamp;

    static constexpr std::chrono::milliseconds syncInterval{500};
    // A block is written early once its columns or its text reach these sizes, far below what
    // a reader accepts. A batch is one read of a port, so it is never near them.
    static constexpr qsizetype blockRawTarget = 1024 * 1024;
    static constexpr qsizetype blockTextTarget = 4 * 1024 * 1024;
    // Text (UTF-16 units) waiting for the thread beyond which the disk is taken not to keep up.
    static constexpr qsizetype maxQueuedText = 32 * 1024 * 1024;

    // Will record into a new file at `path`, which must not exist yet; its folder must.
    explicit SessionWriter(const QString &path, QObject *parent = nullptr);
    // Finishes (see finish()) and waits for the thread.
    ~SessionWriter() override;
    SessionWriter(const SessionWriter &) = delete;
    SessionWriter &operator=(const SessionWriter &) = delete;

    // Starts the thread, which makes the file: connect to failed() before, it may come at once.
    // Batches appended before are kept.
    void start();
    // Queues a batch of port 1 or 2 with one arrival stamp per line (see RecordedBatch).
    // Returns false, and keeps nothing, once the recording has ended or failed.
    bool append(int port, const QString &text, std::vector<Stamp> arrivals);
    // Ends the recording: what is queued is written, then the end mark; finished() follows.
    // Returns at once.
    void finish();

    bool isRecording() const { return recording.load(); }
    // Lines that are on the disk.
    qint64 syncedFrames() const { return synced.load(); }
    // Batches of ports 1 and 2 that are on the disk; it outlives the writer.
    std::shared_ptr<const SyncedBatches> syncedBatches() const { return batchesOnDisk; }
    QString path() const { return sessionPath; }

    static QString lockPath(const QString &sessionPath);

Q_SIGNALS:
    // From the writer's thread: connect with a receiver in the thread that should hear it.
    void failed(const QString &reason);
    void finished();

private:
    struct Pending
    {
        int port = 0;
        QString text;
        std::vector<Stamp> arrivals;
    };

    void run();
    bool open(QFile &file, QLockFile &lock);
    bool writeBlock(QFile &file, BlockCodec &codec, int port);
    bool writeAll(QFile &file, const QByteArray &bytes);
    bool syncToDisk(QFile &file);
    bool stillThere(QFile &file);
    void fail(const QString &reason);

    const QString sessionPath;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Pending> queue;
    qsizetype queuedText = 0;
    bool finishRequested = false;
    bool abandoned = false;
    std::atomic<bool> recording{true};
    std::atomic<bool> failureReported{false};
    std::atomic<qint64> synced{0};
    quint32 sequence = 0;
    quint32 written = 0;
    // Per port: batches given to its codec, and those of them in written blocks.
    std::map<int, qint64> batchesCoded;
    std::map<int, qint64> batchesWritten;
    const std::shared_ptr<SyncedBatches> batchesOnDisk = std::make_shared<SyncedBatches>();
    std::thread thread;
};
