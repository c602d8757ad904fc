#include "recording/sessionwriter.h"

#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/sessionheader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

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

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

SessionWriter::SessionWriter(const QString &path, QObject *parent)
    : QObject(parent)
    , sessionPath(path)
{
}

void SessionWriter::start()
{
    if (!thread.joinable())
        thread = std::thread([this] { run(); });
}

SessionWriter::~SessionWriter()
{
    finish();
    if (thread.joinable())
        thread.join();
}

QString SessionWriter::lockPath(const QString &sessionPath)
{
    return sessionPath + QStringLiteral(".lock");
}

bool SessionWriter::append(int port, const QString &text, std::vector<Stamp> arrivals)
{
    if (!recording.load() || port < 1 || port > 255)
        return false;
    bool fellBehind = false;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (finishRequested)
            return false;
        queuedText += text.size();
        if (queuedText > maxQueuedText) {
            // The file would have a gap: it is left without its end, as a crash leaves it.
            queue.clear();
            queuedText = 0;
            finishRequested = true;
            abandoned = true;
            fellBehind = true;
        } else {
            queue.push_back({port, text, std::move(arrivals)});
        }
    }
    if (fellBehind) {
        wake.notify_one();
        fail(tr("Writing to the disk fell behind"));
        return false;
    }
    return true;
}

void SessionWriter::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        finishRequested = true;
    }
    wake.notify_one();
}

void SessionWriter::fail(const QString &reason)
{
    recording.store(false);
    if (!failureReported.exchange(true))
        Q_EMIT failed(reason);
}

bool SessionWriter::open(QFile &file, QLockFile &lock)
{
    // The lock comes first, so that no other instance ever sees this file unlocked and takes
    // it for one left by a crash.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Opening the file says why in the system's words where the lock could not.
        file.setFileName(sessionPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            fail(file.errorString());
        } else {
            file.close();
            file.remove();
            fail(tr("Cannot lock %1").arg(lockPath(sessionPath)));
        }
        return false;
    }
    file.setFileName(sessionPath);
    // Unbuffered: a short write shows where it happens, and retrying it gives the system's
    // reason ("No space left on device") instead of an unknown error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        fail(file.errorString());
        return false;
    }
    SessionHeader header;
    header.startedMsUtc = QDateTime::currentMSecsSinceEpoch();
    header.startedSteadyNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (!writeAll(file, header.encode()) || !syncToDisk(file))
        return false;
#ifdef Q_OS_UNIX
    // The file's name must survive a power cut as well as its bytes.
    const QByteArray folder = QFile::encodeName(QFileInfo(sessionPath).absolutePath());
    const int folderHandle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (folderHandle >= 0) {
        ::fsync(folderHandle);
        ::close(folderHandle);
    }
#endif
    return true;
}

bool SessionWriter::writeAll(QFile &file, const QByteArray &bytes)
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
    }
    return true;
}

bool SessionWriter::syncToDisk(QFile &file)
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

bool SessionWriter::stillThere(QFile &file)
{
#ifdef Q_OS_UNIX
    // Writes to a removed file succeed and go nowhere anyone can read.
    struct stat opened{};
    struct stat named{};
    if (::fstat(file.handle(), &opened) != 0) {
        fail(systemReason(errno));
        return false;
    }
    if (::stat(QFile::encodeName(sessionPath).constData(), &named) != 0) {
        fail(systemReason(errno));
        return false;
    }
    if (opened.st_nlink == 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
        fail(systemReason(ENOENT));
        return false;
    }
#else
    Q_UNUSED(file)
#endif
    return true;
}

bool SessionWriter::writeBlock(QFile &file, BlockCodec &codec, int port)
{
    const BlockCodec::Payload payload = codec.take();
    if (payload.stored.isEmpty()) {
        fail(tr("Cannot compress the recording"));
        return false;
    }
    if (!writeAll(file, payload.block(port, sequence)))
        return false;
    ++sequence;
    written += payload.lines;
    batchesWritten[port] = batchesCoded[port];
    return true;
}

void SessionWriter::run()
{
    // However the thread ends, what is on the disk by then is all there will be.
    struct MarkFinal
    {
        SyncedBatches &batches;
        ~MarkFinal() { batches.setFinal(); }
    } markFinal{*batchesOnDisk};
    QFile file;
    QLockFile lock(lockPath(sessionPath));
    if (!open(file, lock))
        return;
    std::map<int, BlockCodec> codecs;
    auto nextSync = std::chrono::steady_clock::now() + syncInterval;
    bool ok = true;
    bool finishing = false;
    while (ok && !finishing) {
        std::vector<Pending> taken;
        {
            std::unique_lock<std::mutex> guard(mutex);
            wake.wait_until(guard, nextSync, [this] { return finishRequested; });
            taken.swap(queue);
            queuedText = 0;
            finishing = finishRequested;
            ok = !abandoned;
        }
        for (const Pending &batch : taken) {
            BlockCodec &codec = codecs[batch.port];
            codec.add(batch.text, batch.arrivals);
            ++batchesCoded[batch.port];
            if (codec.rawSize() >= blockRawTarget || codec.textSize() >= blockTextTarget)
                ok = ok && writeBlock(file, codec, batch.port);
        }
        if (ok && (finishing || std::chrono::steady_clock::now() >= nextSync)) {
            for (auto &[port, codec] : codecs) {
                if (ok && !codec.isEmpty())
                    ok = writeBlock(file, codec, port);
            }
            ok = ok && syncToDisk(file) && stillThere(file);
            if (ok) {
                synced.store(written);
                for (const auto &[port, batches] : batchesWritten)
                    batchesOnDisk->set(port, batches);
            }
            nextSync = std::chrono::steady_clock::now() + syncInterval;
        }
    }
    if (ok) {
        ok = writeAll(file, BlockHeader::end(sequence, written).encode()) && syncToDisk(file);
        recording.store(false);
    }
    file.close();
    lock.unlock();
    if (ok)
        Q_EMIT finished();
}
