#include "recording/sessionfolder.h"

#include "common/appsettings.h"
#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/sessionheader.h"
#include "recording/sessionreader.h"
#include "recording/sessionindex.h"
#include "recording/sessionwriter.h"
#include "recording/zstdcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString suffix = QStringLiteral(".tvsession");

// What the first bytes of a file say about it.
SessionHeader::Check headerCheck(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SessionHeader::Check::NotASession;
    SessionHeader header;
    return header.decode(file.read(SessionHeader::size));
}

// Whether a file not in use holds no frame: it ended before its header was whole, or nothing
// sound follows the header (an end block at most). Files that are not sessions of this version
// are not judged.
bool holdsNoFrame(const QString &path, bool endedCleanly)
{
    const QFileInfo info(path);
    if (info.size() == 0)
        return true;
    const SessionHeader::Check check = headerCheck(path);
    if (check == SessionHeader::Check::Torn)
        return true;
    if (check != SessionHeader::Check::Valid)
        return false;
    // Any frames block takes a header of its own besides the end block's.
    if (endedCleanly)
        return info.size() <= SessionHeader::size + BlockHeader::size;
    SessionReader reader(path);
    return reader.read() == SessionReader::Status::Ok && reader.frames() == 0;
}

// The answered files are remembered in the settings store, not beside them: the folder may be
// the read-only part, and a marker file would need it writable. Keyed by absolute path.
QString answeredKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

QString SessionFolder::fileSuffix()
{
    return suffix;
}

QString SessionFolder::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/sessions");
}

SessionFolder::SessionFolder(const QString &location)
    : folder(location)
{
}

QString SessionFolder::newSessionPath(const QDateTime &now) const
{
    if (!QDir().mkpath(folder))
        return QString();
    // The process id keeps two instances started in the same millisecond apart.
    return QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'-'
                                 + QString::number(QCoreApplication::applicationPid()) + suffix);
}

QStringList SessionFolder::sessionFiles() const
{
    const QDir dir(folder);
    QStringList files;
    for (const QString &name : dir.entryList({u'*' + suffix}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool SessionFolder::endedCleanly(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < SessionHeader::size + BlockHeader::size
        || !file.seek(file.size() - BlockHeader::size))
        return false;
    const QByteArray last = file.read(BlockHeader::size);
    if (last.size() != BlockHeader::size)
        return false;
    const std::optional<BlockHeader> block = BlockHeader::decode(last.constData());
    return block && block->kind == BlockHeader::Kind::End;
}

bool SessionFolder::inUse(const QString &path)
{
    QLockFile lock(SessionWriter::lockPath(path));
    // Only a lock of a process that still runs counts, however old.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

std::vector<SessionFolder::Unfinished> SessionFolder::unfinished() const
{
    const QStringList answered = AppSettings::answeredSessions();
    std::vector<Unfinished> found;
    for (const QString &path : sessionFiles()) {
        if (endedCleanly(path) || answered.contains(answeredKey(path)) || inUse(path))
            continue;
        SessionReader reader(path);
        if (reader.read() != SessionReader::Status::Ok || reader.endedCleanly() || reader.frames() == 0)
            continue;
        found.push_back({path, reader.frames(), reader.startedAt()});
    }
    return found;
}

QString SessionFolder::markAnswered(const QString &path)
{
    const QString notEnded = markEnded(path);
    if (!notEnded.isEmpty()) {
        QStringList answered = AppSettings::answeredSessions();
        if (!answered.contains(answeredKey(path))) {
            answered.append(answeredKey(path));
            AppSettings::setAnsweredSessions(answered);
        }
    }
    return notEnded;
}

bool SessionFolder::isAnswered(const QString &path)
{
    return AppSettings::answeredSessions().contains(answeredKey(path));
}

QString SessionFolder::namePath(const QString &sessionPath)
{
    return sessionPath + QStringLiteral(".name");
}

bool SessionFolder::removeSession(const QString &path)
{
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return false;
    QFile::remove(namePath(path));
    return true;
}

QString SessionFolder::markEnded(const QString &path, EndedBy by)
{
    SessionReader reader(path);
    // Reading every block finds the index and where the sound part ends.
    const std::optional<SessionIndex> index = reader.index();
    if (!index)
        return reader.errorString();
    if (reader.endedCleanly() && reader.damage().empty())
        return QString();
    QFile file(path);
    // Whatever follows the last sound block is a torn write: it goes.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(reader.soundEnd()) || !file.seek(reader.soundEnd())) {
        return file.errorString();
    }
    if (!reader.endedCleanly()) {
        // A file of the first version gets an end of its own kind; a later one its index too.
        ZstdCompressor compressor(BlockCodec::compressionLevel);
        QByteArray end = reader.version() < 2
                             ? BlockHeader::end(reader.nextSequence(), quint32(reader.frames())).encode()
                             : index->endOfFile(reader.startedSteadyNs(), reader.nextSequence(),
                                                quint32(reader.frames()), compressor);
        // The end block comes last in either; recovery says so in its flags.
        if (by == EndedBy::Recovery) {
            const qsizetype at = end.size() - BlockHeader::size;
            std::optional<BlockHeader> last = BlockHeader::decode(end.constData() + at);
            if (last) {
                last->flags |= BlockHeader::endedByRecovery;
                end.replace(at, BlockHeader::size, last->encode());
            }
        }
        if (file.write(end) != end.size() || !file.flush())
            return file.errorString();
    }
    return QString();
}

QStringList SessionFolder::cleanUp(const QDateTime &now, std::chrono::hours maxAge, qint64 maxBytes) const
{
    struct Kept
    {
        QString path;
        QDateTime written;
        qint64 size = 0;
    };
    QStringList removed;
    std::vector<Kept> kept;
    const QDateTime oldest = now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(maxAge).count());

    // A file answered while it could not be ended gets its end once its file and folder can be
    // written again; one that is gone is forgotten. Those of other folders are left as they are.
    const QStringList answeredBefore = AppSettings::answeredSessions();
    QStringList answered;
    const QString here = QFileInfo(folder).absoluteFilePath();
    for (const QString &path : answeredBefore) {
        if (QFileInfo(path).absolutePath() == here && (!QFileInfo::exists(path) || markEnded(path).isEmpty()))
            continue;
        answered.append(path);
    }
    if (answered != answeredBefore)
        AppSettings::setAnsweredSessions(answered);

    for (const QString &path : sessionFiles()) {
        if (inUse(path))
            continue;
        const QFileInfo info(path);
        const bool ended = endedCleanly(path);
        // It held frames when it was offered: not read again at every start.
        const bool answeredUnended = !ended && answered.contains(answeredKey(path));
        const bool nothingIn = !answeredUnended && holdsNoFrame(path, ended);
        // A file left by a crash stays until it has been offered back.
        if (!nothingIn && !ended && !answeredUnended)
            continue;
        if ((nothingIn || info.lastModified() < oldest) && removeSession(path))
            removed << path;
        else
            kept.push_back({path, info.lastModified(), info.size()});
    }
    // Names left by session files removed otherwise.
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u'*' + suffix + QStringLiteral(".name")}, QDir::Files)) {
        const QString nameFile = dir.filePath(name);
        if (!QFileInfo::exists(nameFile.chopped(QStringLiteral(".name").size())))
            QFile::remove(nameFile);
    }
    std::sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) { return a.written < b.written; });
    qint64 total = 0;
    for (const Kept &file : kept)
        total += file.size;
    for (const Kept &file : kept) {
        if (total <= maxBytes)
            break;
        if (removeSession(file.path)) {
            removed << file.path;
            total -= file.size;
        }
    }
    return removed;
}
