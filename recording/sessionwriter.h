#pragma once

#include "common/workerthread.h"
#include "frames/framebatch.h"
#include "recording/sessionindex.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// Records the batches of a measurement to a session file on a thread of its own.
//
// append() only queues the batch (its text and readings are shared, not copied); every
// `syncInterval` the thread codes the queued batches into blocks, one port per block, writes
// them and makes the system put them on the disk, so a crash loses at most the last interval.
// Blocks of different ports are written one after the other: within a port the order is kept,
// between ports the arrival stamps tell. Each block goes into the file's index once it is on
// the disk; at the end the index is written too.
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
    using Stamp = FrameBatch::Stamp;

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
    // Queues a batch of port 1 or 2 as the serial reader makes them (one frame per line, one
    // arrival per reading). From any thread. Returns false, and keeps nothing, once the
    // recording has ended or failed.
    bool append(const FrameBatch &batch);
    // Queues any text of port 1 or 2, with one arrival stamp per line.
    bool append(int port, const QString &text, std::vector<Stamp> arrivals);
    // Ends the recording: what is queued is written, then the index and the end mark;
    // finished() follows. Returns at once.
    void finish();

    bool isRecording() const { return state->recording.load(); }
    // Lines that are on the disk.
    qint64 syncedFrames() const { return state->synced.load(); }
    // The blocks that are on the disk; it outlives the writer, and is final once nothing more
    // will be added (the recording ended or failed).
    std::shared_ptr<const SessionIndex> index() const { return state->index; }
    QString path() const { return state->path; }

    static QString lockPath(const QString &sessionPath);

Q_SIGNALS:
    // From the writer's thread: connect with a receiver in the thread that should hear it.
    void failed(const QString &reason);
    void finished();

private:
    class Worker;
    // What the caller's threads and the writer's thread share.
    struct Shared
    {
        struct Pending
        {
            FrameBatch batch;
            // Set for text of any shape, whose stamps are one per line.
            bool anyText = false;
        };

        QString path;
        std::mutex mutex;
        std::vector<Pending> queue;
        qsizetype queuedText = 0;
        bool finishRequested = false;
        bool abandoned = false;
        std::atomic<bool> recording{true};
        std::atomic<bool> failureReported{false};
        std::atomic<qint64> synced{0};
        std::shared_ptr<SessionIndex> index = std::make_shared<SessionIndex>();
    };

    bool enqueue(Shared::Pending pending);
    void fail(const QString &reason);

    std::shared_ptr<Shared> state;
    WorkerThread thread;
    Worker *worker = nullptr;
};
