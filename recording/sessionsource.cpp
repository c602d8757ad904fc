/*
 * Serves a raw view's batch ranges by replaying the held file: hold() opens it once, and each
 * readBatches() call reads it from the start through a SessionReader on that same handle.
 */
#include "recording/sessionsource.h"

#include "recording/sessionreader.h"

#include <QFile>

SessionSource::SessionSource(const QString &path, std::shared_ptr<const SyncedBatches> syncedBatches)
    : sessionPath(path)
    , synced(std::move(syncedBatches))
{
}

SessionSource::~SessionSource() = default;

bool SessionSource::hold()
{
    if (file)
        return true;
    auto opened = std::make_unique<QFile>(sessionPath);
    if (!opened->open(QIODevice::ReadOnly))
        return false;
    file = std::move(opened);
    return true;
}

bool SessionSource::readBatches(int port, qint64 first, qint64 count,
                                const std::function<bool(const QString &)> &visit) const
{
    if (count <= 0)
        return true;
    if (!file)
        return false;
    SessionReader reader(file.get());
    const qint64 end = first + count;
    qint64 index = 0;
    bool stopped = false;
    reader.read([&](const RecordedBatch &batch) {
        if (batch.port != port || batch.text.isEmpty())
            return true;
        if (index >= first && !visit(batch.text)) {
            stopped = true;
            return false;
        }
        // Only the port's nonempty batches count; reaching `end` stops the read, and success needs
        // all `count` of them visited.
        return ++index < end;
    });
    return stopped || index == end;
}
