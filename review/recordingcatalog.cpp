/*
 * Describes the session files of a folder for a list of recordings, and names or removes them.
 * list() runs summarize() on each file, which describes it from reader.index(); checkBlocks()
 * later does the full read for one summary and replaces its status, damage and problem. Both pass
 * the reader's damage through damageOf(), so the torn tail of a file still being written is not
 * reported, and both put their words through problemText(). Names live in a separate file at
 * SessionFolder::namePath, which rename writes and remove deletes along with the session file.
 */
#include "review/recordingcatalog.h"

#include "recording/sessionindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// A name is one line of text; longer files are not names the program wrote.
constexpr qint64 maxNameBytes = 4096;

// The damage the reader found. The block a recording in progress is writing is on its way, not
// damaged.
std::vector<SessionReader::Damage> damageOf(const SessionReader &reader, bool running)
{
    std::vector<SessionReader::Damage> damage = reader.damage();
    // Only the last stretch of a running recording is dropped, and only when it is a torn tail; a
    // finished file's torn tail stays as damage.
    if (running && !damage.empty() && damage.back().kind == SessionReader::Damage::Kind::TornTail)
        damage.pop_back();
    return damage;
}

} // namespace

RecordingCatalog::RecordingCatalog(const QString &folder)
    : location(folder)
{
}

std::vector<RecordingSummary> RecordingCatalog::list() const
{
    std::vector<RecordingSummary> found;
    const QStringList files = SessionFolder(location).sessionFiles();
    found.reserve(std::size_t(files.size()));
    // Oldest first by name; reversed, newest first.
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        found.push_back(summarize(*it));
    // Only pairs whose starts are both known are ordered, newest first; stable_sort keeps the
    // reversed-name order among equals.
    std::stable_sort(found.begin(), found.end(), [](const RecordingSummary &a, const RecordingSummary &b) {
        if (a.startedAt.isValid() && b.startedAt.isValid())
            return a.startedAt > b.startedAt;
        return false;
    });
    return found;
}

RecordingSummary RecordingCatalog::summarize(const QString &path)
{
    RecordingSummary summary;
    summary.path = path;
    summary.name = nameOf(path);
    summary.sizeBytes = QFileInfo(path).size();
    // This is set before the damage is read, so damageOf can tell a tail still being written from
    // one that was cut off.
    summary.running = SessionFolder::inUse(path);

    SessionReader reader(path);
    // With no index, only the path, name, size, running flag, status and problem are filled in.
    const std::optional<SessionIndex> index = reader.index();
    summary.status = reader.status();
    if (index) {
        summary.startedAt = reader.startedAt().toLocalTime();
        summary.endedCleanly = reader.endedCleanly();
        summary.recovered = reader.endedByRecovery();
        summary.frames = {index->frames(1), index->frames(2)};
        const FrameBatch::Stamp origin(std::chrono::duration_cast<FrameBatch::Stamp::duration>(
            std::chrono::nanoseconds(reader.startedSteadyNs())));
        std::optional<FrameBatch::Stamp> last;
        // The latest arrival over the blocks that hold frames; the times of empty blocks are
        // ignored.
        for (const SessionIndex::Block &block : index->all()) {
            if (block.frames > 0)
                last = last ? std::max(*last, block.lastArrival) : block.lastArrival;
        }
        if (last)
            summary.spanMs = std::max<qint64>(0, std::chrono::round<std::chrono::milliseconds>(*last - origin).count());
        summary.damage = damageOf(reader, summary.running);
    }
    // This also runs without an index, so a file that cannot be read says why; it is empty for an
    // Ok file with no damage.
    summary.problem = problemText(path, summary.status, reader.errorString(), reader.version(), summary.damage);
    return summary;
}

void RecordingCatalog::checkBlocks(RecordingSummary &summary)
{
    SessionReader reader(summary.path);
    // read() goes through every block, and its status replaces the one that summarize() found.
    summary.status = reader.read();
    // An unreadable file lists no damage; its problem is its status's sentence.
    summary.damage = summary.readable() ? damageOf(reader, summary.running) : std::vector<SessionReader::Damage>();
    summary.problem = problemText(summary.path, summary.status, reader.errorString(), reader.version(), summary.damage);
}

QString RecordingCatalog::nameOf(const QString &path)
{
    QFile file(SessionFolder::namePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // At most maxNameBytes are read, and only the first line, trimmed, is the name.
    const QString text = QString::fromUtf8(file.read(maxNameBytes));
    return text.section(u'\n', 0, 0).trimmed();
}

bool RecordingCatalog::rename(const QString &path, const QString &name, QString *error)
{
    const QString nameFile = SessionFolder::namePath(path);
    // simplified() puts the name on one line: newlines and runs of white space become one space,
    // and the ends are trimmed.
    const QString given = name.simplified();
    if (!QFileInfo::exists(path)) {
        if (error)
            *error = tr("%1 is gone: it cannot be named.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (given.isEmpty()) {
        // Already having no name file counts as success.
        if (QFile::remove(nameFile) || !QFileInfo::exists(nameFile))
            return true;
        if (error)
            *error = tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(nameFile), QFile(nameFile).errorString());
        return false;
    }
    // QSaveFile replaces the name file only on commit(), so a failed write leaves the old name in
    // place.
    QSaveFile file(nameFile);
    const QByteArray bytes = given.toUtf8() + '\n';
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = tr("Cannot write file %1:\n%2.").arg(QDir::toNativeSeparators(nameFile), file.errorString());
    return false;
}

bool RecordingCatalog::remove(const QString &path, QString *error)
{
    if (SessionFolder::inUse(path)) {
        if (error)
            *error = tr("%1 is being recorded now: it cannot be deleted.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QFile file(path);
    // A file that is already gone counts as deleted; its name file goes with it, and a failure to
    // remove that is ignored.
    if (file.remove() || !file.exists()) {
        QFile::remove(SessionFolder::namePath(path));
        return true;
    }
    if (error)
        *error = tr("Cannot delete %1:\n%2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

QString RecordingCatalog::problemText(const QString &path, SessionReader::Status status, const QString &errorString,
                                      quint16 version, const std::vector<SessionReader::Damage> &damage)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (status) {
    // Ok goes on to list the damage below; every other status is a single sentence.
    case SessionReader::Status::Ok:
        break;
    case SessionReader::Status::CannotOpen:
        return tr("Cannot open %1:\n%2.").arg(name, errorString);
    case SessionReader::Status::Empty:
        return tr("%1 is empty: it holds no recording.").arg(name);
    case SessionReader::Status::TornHeader:
        return tr("%1 ends within its header: the recording was cut off before it began.").arg(name);
    case SessionReader::Status::NotASession:
        return tr("%1 is not a session file.").arg(name);
    case SessionReader::Status::OtherVersion:
        return tr("%1 is a session file of version %2, which this version of the program cannot read.")
            .arg(name, QString::number(version));
    case SessionReader::Status::CorruptHeader:
        return tr("The header of %1 is damaged: the file cannot be read.").arg(name);
    }
    QStringList parts;
    // One sentence for each stretch: a corrupt block was skipped, and any other kind is the
    // unfinished tail.
    for (const SessionReader::Damage &stretch : damage) {
        const QString from = QString::number(stretch.offset);
        const QString size = QString::number(stretch.size);
        if (stretch.kind == SessionReader::Damage::Kind::CorruptBlock)
            parts << tr("%1 is damaged at byte %2 (%3 bytes): that part was skipped.").arg(name, from, size);
        else
            parts << tr("%1 ends in an unfinished block at byte %2 (%3 bytes), as a recording cut off does: "
                        "it was left out.")
                         .arg(name, from, size);
    }
    // Empty when there is no damage.
    return parts.join(u'\n');
}
