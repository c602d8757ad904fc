#include "recording/sessionreader.h"

#include "recording/blockcodec.h"
#include "recording/blockheader.h"
#include "recording/crc32c.h"

#include <QTimeZone>

#include <algorithm>

SessionReader::SessionReader(const QString &path)
    : file(std::make_unique<QFile>(path))
    , device(file.get())
{
}

SessionReader::SessionReader(QIODevice *source)
    : device(source)
{
}

QDateTime SessionReader::startedAt() const
{
    return QDateTime::fromMSecsSinceEpoch(header.startedMsUtc, QTimeZone::utc());
}

QByteArray SessionReader::readAt(qint64 offset, qint64 size)
{
    if (!device->seek(offset))
        return {};
    return device->read(size);
}

qint64 SessionReader::nextSync(qint64 from)
{
    const qint64 total = device->size();
    constexpr qint64 window = 64 * 1024;
    const QByteArrayView sync(BlockHeader::sync.data(), qsizetype(BlockHeader::sync.size()));
    while (from < total) {
        const QByteArray bytes = readAt(from, window);
        if (bytes.isEmpty())
            break;
        const qsizetype found = bytes.indexOf(sync);
        if (found >= 0)
            return from + found;
        // A sync cut by the window's end is found by the next window.
        from += std::max<qint64>(1, bytes.size() - qint64(sync.size()) + 1);
    }
    return total;
}

SessionReader::Status SessionReader::read(const Visit &visit)
{
    header = SessionHeader();
    error.clear();
    frameTotal = 0;
    ended = false;
    damaged.clear();
    lastSoundEnd = 0;
    sequenceAfter = 0;

    if (file) {
        file->close();
        if (!file->open(QIODevice::ReadOnly)) {
            error = file->errorString();
            return state = Status::CannotOpen;
        }
    }
    const qint64 total = device->size();
    const QByteArray head = readAt(0, SessionHeader::size);
    if (total == 0)
        return state = Status::Empty;
    switch (header.decode(head)) {
    case SessionHeader::Check::Valid:
        break;
    case SessionHeader::Check::Torn:
        return state = Status::TornHeader;
    case SessionHeader::Check::NotASession:
        return state = Status::NotASession;
    case SessionHeader::Check::OtherVersion:
        return state = Status::OtherVersion;
    case SessionHeader::Check::Corrupt:
        return state = Status::CorruptHeader;
    }
    state = Status::Ok;

    qint64 at = SessionHeader::size;
    lastSoundEnd = at;
    qint64 damageStart = -1;
    while (at < total) {
        const QByteArray blockStart = readAt(at, BlockHeader::size);
        const std::optional<BlockHeader> block = blockStart.size() == BlockHeader::size
                                                     ? BlockHeader::decode(blockStart.constData())
                                                     : std::nullopt;
        if (!block || block->storedSize > total - at - BlockHeader::size) {
            // Not a block here, or one cut short: look for the next one.
            if (damageStart < 0)
                damageStart = at;
            at = nextSync(at + 1);
            continue;
        }
        const qint64 next = at + BlockHeader::size + block->storedSize;
        const QByteArray stored = readAt(at + BlockHeader::size, block->storedSize);
        bool sound = stored.size() == qsizetype(block->storedSize)
                     && Crc32c::compute(stored.constData(), std::size_t(stored.size())) == block->payloadCrc;
        std::optional<std::vector<RecordedBatch>> batches;
        if (sound && block->kind == BlockHeader::Kind::Frames) {
            sound = block->port != 0;
            if (sound && visit) {
                batches = BlockCodec::decode(stored, block->rawSize, block->frames, block->port);
                sound = batches.has_value();
            }
        }
        if (!sound) {
            // The header holds, so the block's extent is known: the damage ends with it.
            if (damageStart < 0)
                damageStart = at;
            at = next;
            continue;
        }
        if (damageStart >= 0)
            damaged.push_back({Damage::Kind::CorruptBlock, damageStart, at - damageStart});
        damageStart = -1;
        at = next;
        lastSoundEnd = next;
        sequenceAfter = block->sequence + 1;
        ended = block->kind == BlockHeader::Kind::End;
        if (block->kind == BlockHeader::Kind::Frames)
            frameTotal += block->frames;
        if (batches) {
            for (const RecordedBatch &batch : *batches) {
                if (!visit(batch))
                    return state;
            }
        }
    }
    if (damageStart >= 0)
        damaged.push_back({Damage::Kind::TornTail, damageStart, total - damageStart});
    return state;
}

QString SessionReader::rawText(int port)
{
    QString text;
    read([&text, port](const RecordedBatch &batch) {
        if (batch.port == port && !batch.text.isEmpty()) {
            if (!text.isEmpty())
                text += u'\n';
            text += batch.text;
        }
        return true;
    });
    return text;
}
