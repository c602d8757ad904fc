/*
 * Writes a session file on a thread of its own. Callers append batches to a queue shared under a
 * mutex; the worker drains it on a precise timer into per-port codecs, writes each full or
 * leftover block, and syncs to disk before it publishes the blocks to the shared index and the
 * synced count. finish() posts end() to the worker, which writes the rest of the queue and then
 * the index and end blocks. Every failure goes through fail(), which stops recording, reports once
 * and, on the worker, marks the index final.
 */
#include "recording/sessionwriter.h"

#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/sessionheader.h"
#include "recording/zstdcontext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <map>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#endif

namespace {

// The errno's message in the system's words, decoded from the local 8-bit encoding.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// Lives on the writer's thread: owns the file, its lock, the codecs and the compressor.
class SessionWriter::Worker : public QObject
{
public:
    // The lock file's path is derived from the session path; the compressor serves every block and
    // the index block.
    Worker(SessionWriter *writer, std::shared_ptr<Shared> shared)
        : owner(writer)
        , state(std::move(shared))
        , lock(lockPath(state->path))
        , compressor(BlockCodec::compressionLevel)
    {
    }

    // Makes the file and starts writing every `syncInterval`.
    void begin()
    {
        // When the file cannot be made, the index is marked final; with no timer, a later end()
        // does nothing.
        if (!open()) {
            state->index->setFinal();
            return;
        }
        syncTimer = new QTimer(this);
        syncTimer->setTimerType(Qt::PreciseTimer);
        syncTimer->setInterval(syncInterval);
        connect(syncTimer, &QTimer::timeout, this, [this] { writeQueued(); });
        syncTimer->start();
    }

    // Writes what is queued and ends the file, unless it failed or was abandoned.
    void end()
    {
        // No timer means begin() failed or end() already ran, so the end is done at most once.
        if (!syncTimer)
            return;
        delete syncTimer;
        syncTimer = nullptr;
        // An abandoned file is closed without its end block; finished is emitted only once the end
        // block is on the disk.
        bool ok = writeQueued() && !abandonedNow();
        if (ok)
            ok = writeEnd();
        state->recording.store(false);
        state->index->setFinal();
        file.close();
        lock.unlock();
        if (ok)
            Q_EMIT owner->finished();
    }

private:
    bool abandonedNow()
    {
        const std::lock_guard<std::mutex> guard(state->mutex);
        return state->abandoned;
    }

    // Setting failed makes every later writeQueued() return at once.
    void fail(const QString &reason)
    {
        failed = true;
        owner->fail(reason);
        state->index->setFinal();
    }

    bool open()
    {
        // The lock comes first, so that no other instance ever sees this file unlocked and takes
        // it for one left by a crash.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) {
            // Opening the file says why in the system's words where the lock could not.
            file.setFileName(state->path);
            // NewOnly fails when the file exists, giving that reason; a file made here is removed
            // again, so none is left unlocked.
            if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                fail(file.errorString());
            } else {
                file.close();
                file.remove();
                fail(SessionWriter::tr("Cannot lock %1").arg(lockPath(state->path)));
            }
            return false;
        }
        file.setFileName(state->path);
        // Unbuffered: a short write shows where it happens, and retrying it gives the system's
        // reason ("No space left on device") instead of an unknown error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            fail(file.errorString());
            return false;
        }
        // Arrivals are stored against startedSteadyNs (see writeEnd), so both clocks are taken at
        // the start.
        header.startedMsUtc = QDateTime::currentMSecsSinceEpoch();
        header.startedSteadyNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        // The header reaches the disk before any block follows it.
        if (!writeAll(header.encode()) || !syncToDisk())
            return false;
        // Block offsets count on from here.
        position = SessionHeader::size;
#ifdef Q_OS_UNIX
        // The file's name must survive a power cut as well as its bytes.
        const QByteArray folder = QFile::encodeName(QFileInfo(state->path).absolutePath());
        // A failure to open or sync the folder is not reported.
        const int folderHandle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
        if (folderHandle >= 0) {
            ::fsync(folderHandle);
            ::close(folderHandle);
        }
#endif
        return true;
    }

    // Loops over partial writes; a write of zero or less fails with the file's reason. position
    // grows by what was written, so it tracks the file's end.
    bool writeAll(const QByteArray &bytes)
    {
        const char *data = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            const qint64 done = file.write(data, left);
            if (done <= 0) {
                fail(file.errorString());
                return false;
            }
            data += done;
            left -= done;
            position += done;
        }
        return true;
    }

    bool syncToDisk()
    {
#ifdef Q_OS_UNIX
        if (::fdatasync(file.handle()) != 0) {
            fail(systemReason(errno));
            return false;
        }
#elif defined(Q_OS_WIN)
        if (::_commit(file.handle()) != 0) {
            fail(systemReason(errno));
            return false;
        }
#endif
        return true;
    }

    // Compares the open handle's inode and device with what the path names now; no link left or
    // another file there is reported as "no such file".
    bool stillThere()
    {
#ifdef Q_OS_UNIX
        // Writes to a removed file succeed and go nowhere anyone can read.
        struct stat opened{};
        struct stat named{};
        if (::fstat(file.handle(), &opened) != 0) {
            fail(systemReason(errno));
            return false;
        }
        if (::stat(QFile::encodeName(state->path).constData(), &named) != 0) {
            fail(systemReason(errno));
            return false;
        }
        if (opened.st_nlink == 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            fail(systemReason(ENOENT));
            return false;
        }
#endif
        return true;
    }

    // An empty stored payload means compression failed. The entry waits in unsynced until the next
    // sync succeeds, and sequence grows only after the whole block is written.
    bool writeBlock(BlockCodec &codec, int port)
    {
        BlockCodec::Payload payload = codec.take(compressor);
        if (payload.stored.isEmpty()) {
            fail(SessionWriter::tr("Cannot compress the recording"));
            return false;
        }
        SessionIndex::Block entry = payload.summary;
        entry.offset = position;
        entry.port = port;
        if (!writeAll(payload.block(port, sequence)))
            return false;
        ++sequence;
        written += payload.lines;
        unsynced.push_back(entry);
        return true;
    }

    // Codes what is queued, writes it and puts it on the disk: every interval, and at the end.
    bool writeQueued()
    {
        if (failed)
            return false;
        // The queue is swapped out under the lock so that appends go on while the worker codes;
        // queuedText resets because the taken text is no longer pending.
        std::vector<Shared::Pending> taken;
        {
            const std::lock_guard<std::mutex> guard(state->mutex);
            taken.swap(state->queue);
            state->queuedText = 0;
            if (state->abandoned)
                return false;
        }
        bool ok = true;
        for (const Shared::Pending &pending : taken) {
            BlockCodec &codec = codecs[pending.batch.port];
            if (pending.anyText)
                codec.addText(pending.batch.text, pending.batch.arrivals);
            else
                codec.add(pending.batch);
            // A codec is written as soon as it passes either target, so one interval may write
            // several blocks of a port.
            if (codec.rawSize() >= blockRawTarget || codec.textSize() >= blockTextTarget)
                ok = ok && writeBlock(codec, pending.batch.port);
        }
        // Unless a write failed, what each codec still holds is written too, so no batch waits
        // past one interval.
        for (auto &[port, codec] : codecs) {
            if (ok && !codec.isEmpty())
                ok = writeBlock(codec, port);
        }
        // The index and synced count are updated only after the bytes are synced and the path
        // still names this file.
        ok = ok && syncToDisk() && stillThere();
        if (ok) {
            state->synced.store(written);
            for (const SessionIndex::Block &entry : unsynced)
                state->index->add(entry);
            unsynced.clear();
        }
        return ok;
    }

    bool writeEnd()
    {
        // written is the line count of all frames blocks, which the end block records; sequence
        // continues after the last frames block.
        return writeAll(state->index->endOfFile(header.startedSteadyNs, sequence, written, compressor))
               && syncToDisk();
    }

    SessionWriter *const owner;
    const std::shared_ptr<Shared> state;
    QFile file;
    QLockFile lock;
    ZstdCompressor compressor;
    SessionHeader header;
    std::map<int, BlockCodec> codecs;
    std::vector<SessionIndex::Block> unsynced;
    QTimer *syncTimer = nullptr;
    qint64 position = 0;
    quint32 sequence = 0;
    quint32 written = 0;
    bool failed = false;
};

SessionWriter::SessionWriter(const QString &path, QObject *parent)
    : QObject(parent)
    , state(std::make_shared<Shared>())
    , thread(QStringLiteral("session writer"))
{
    state->path = path;
}

// Starts the thread once and posts begin(); when finish() came first, end() is posted right after
// it, so the file is made and then ended.
void SessionWriter::start()
{
    if (worker)
        return;
    worker = thread.start(std::make_unique<Worker>(this, state));
    Worker *const started = worker;
    thread.post([started] { started->begin(); });
    bool ending = false;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        ending = state->finishRequested;
    }
    if (ending)
        thread.post([started] { started->end(); });
}

SessionWriter::~SessionWriter()
{
    finish();
    thread.stop();
    // Marks the index final even when start() never ran.
    state->index->setFinal();
}

QString SessionWriter::lockPath(const QString &sessionPath)
{
    return sessionPath + QStringLiteral(".lock");
}

bool SessionWriter::append(const FrameBatch &batch)
{
    return enqueue({batch, false});
}

// anyText routes the batch through the codec's addText instead of add.
bool SessionWriter::append(int port, const QString &text, std::vector<Stamp> arrivals)
{
    FrameBatch batch;
    batch.port = port;
    batch.text = text;
    batch.arrivals = std::move(arrivals);
    return enqueue({std::move(batch), true});
}

// Refuses batches while not recording, of ports other than 1 and 2, or once finish was requested.
// Queued text counts characters; going past maxQueuedText drops the whole queue and abandons the
// file.
bool SessionWriter::enqueue(Shared::Pending pending)
{
    const int port = pending.batch.port;
    if (!state->recording.load() || port < 1 || port > 2)
        return false;
    bool fellBehind = false;
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->finishRequested)
            return false;
        state->queuedText += pending.batch.text.size();
        if (state->queuedText > maxQueuedText) {
            // The file would have a gap: it is left without its end, as a crash leaves it.
            state->queue.clear();
            state->queuedText = 0;
            state->finishRequested = true;
            state->abandoned = true;
            fellBehind = true;
        } else {
            state->queue.push_back(std::move(pending));
        }
    }
    if (fellBehind) {
        fail(tr("Writing to the disk fell behind"));
        return false;
    }
    return true;
}

// Repeat calls do nothing, except that an abandoned file still gets end() posted, which closes the
// file and its lock without the end block.
void SessionWriter::finish()
{
    {
        const std::lock_guard<std::mutex> lock(state->mutex);
        if (state->finishRequested && !state->abandoned)
            return;
        state->finishRequested = true;
    }
    if (worker) {
        Worker *const ending = worker;
        thread.post([ending] { ending->end(); });
    }
}

// Recording stops on every failure; the failed signal is emitted only for the first.
void SessionWriter::fail(const QString &reason)
{
    state->recording.store(false);
    if (!state->failureReported.exchange(true))
        Q_EMIT failed(reason);
}
