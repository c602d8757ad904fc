/*
 * Reads a session file through one QIODevice. open() checks the header and caches the result, and
 * scan() walks the blocks from just past the header: it checks each block header's extent and its
 * payload's CRC-32C, can decompress and decode frames blocks, and hands each sound frames block
 * with its summary to a callback. read(), rawText() and index() are built on scan(). index() first
 * tries the index block that storedIndex() locates from the file's end. Both scan() and
 * storedIndex() reset and refill the result fields that the accessors report, while readBlock()
 * fetches one indexed block without a scan.
 */
#include "recording/sessionreader.h"

#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/zstdcontext.h"

#include <QTimeZone>

#include <algorithm>

// Owns the file it opens and points device at it; file is declared before device, so it exists
// when device is set.
SessionReader::SessionReader(const QString &path)
    : file(std::make_unique<QFile>(path))
    , device(file.get())
    , decompressor(std::make_unique<ZstdDecompressor>())
{
}

// Borrows the device: file stays null, so open() neither opens nor closes it and expects it
// readable already.
SessionReader::SessionReader(QIODevice *source)
    : device(source)
    , decompressor(std::make_unique<ZstdDecompressor>())
{
}

SessionReader::~SessionReader() = default;

QDateTime SessionReader::startedAt() const
{
    return QDateTime::fromMSecsSinceEpoch(header.startedMsUtc, QTimeZone::utc());
}

// An empty array on a failed seek and a short one near the device's end; callers compare sizes to
// tell a cut block.
QByteArray SessionReader::readAt(qint64 offset, qint64 size)
{
    if (!device->seek(offset))
        return {};
    return device->read(size);
}

// Returns the offset of the first sync pattern at or after `from`, or the device size when none is
// left. With a sync of s bytes and a full 65536-byte window, the next window starts 65536 - s + 1
// bytes on; max(1, …) keeps it moving when a read is shorter than the sync.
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

// The header is decoded once per headerRead; later calls return the cached state. CannotOpen
// leaves headerRead false, so the next call tries to open again.
SessionReader::Status SessionReader::open()
{
    if (headerRead)
        return state;
    header = SessionHeader();
    error.clear();
    if (file && !file->isOpen() && !file->open(QIODevice::ReadOnly)) {
        error = file->errorString();
        return state = Status::CannotOpen;
    }
    headerRead = true;
    const QByteArray head = readAt(0, SessionHeader::size);
    // Checked after the read, so that a file with no byte is reported as Empty and not as a torn
    // header.
    if (device->size() == 0)
        return state = Status::Empty;
    switch (header.decode(head)) {
    case SessionHeader::Check::Valid:
        return state = Status::Ok;
    case SessionHeader::Check::Torn:
        return state = Status::TornHeader;
    case SessionHeader::Check::NotASession:
        return state = Status::NotASession;
    case SessionHeader::Check::OtherVersion:
        return state = Status::OtherVersion;
    case SessionHeader::Check::Corrupt:
        return state = Status::CorruptHeader;
    }
    return state;
}

// Earlier results are cleared before the header is read, so a failed open leaves zeros rather than
// stale values.
SessionReader::Status SessionReader::scan(const Found &found, bool decode, Content content)
{
    frameTotal = 0;
    ended = false;
    recoveredEnd = false;
    damaged.clear();
    lastSoundEnd = 0;
    sequenceAfter = 0;
    // Read afresh: the file may have grown since.
    headerRead = false;
    if (open() != Status::Ok)
        return state;

    const qint64 total = device->size();
    // Blocks begin right after the fixed-size header; with no sound block the sound end stays
    // there, so an append goes after the header.
    scanPosition = SessionHeader::size;
    lastSoundEnd = scanPosition;
    // Start of the current run of unusable bytes, or -1 while the last thing read was sound.
    qint64 damageStart = -1;
    QByteArray raw;
    while (scanPosition < total) {
        const QByteArray blockStart = readAt(scanPosition, BlockHeader::size);
        const std::optional<BlockHeader> block = blockStart.size() == BlockHeader::size
                                                     ? BlockHeader::decode(blockStart.constData())
                                                     : std::nullopt;
        // The size test subtracts from total instead of adding to scanPosition, so a huge
        // storedSize cannot overflow.
        if (!block || block->storedSize > total - scanPosition - BlockHeader::size) {
            // Not a block here, or one cut short: look for the next one.
            if (damageStart < 0)
                damageStart = scanPosition;
            // Searching from one byte on skips the pattern that just failed to decode here.
            scanPosition = nextSync(scanPosition + 1);
            continue;
        }
        const qint64 next = scanPosition + BlockHeader::size + block->storedSize;
        const QByteArray stored = readAt(scanPosition + BlockHeader::size, block->storedSize);
        // A block is sound only when its whole payload was read and its CRC-32C matches the
        // header's.
        bool sound = stored.size() == qsizetype(block->storedSize)
                     && Crc32c::compute(stored.constData(), std::size_t(stored.size())) == block->payloadCrc;
        std::optional<std::vector<FrameBatch>> batches;
        SessionIndex::Block where;
        if (sound && block->kind == BlockHeader::Kind::Frames) {
            // A frames block of port 0 counts as damaged.
            sound = block->port != 0;
            // Without decode, frames blocks pass on their checksum alone; batches stays empty, so
            // found is not called for them.
            if (sound && decode) {
                sound = decompressor->decompress(stored, block->rawSize, raw);
                if (sound)
                    batches = BlockCodec::decodeRaw(raw, block->frames, block->port, content, &where);
                sound = batches.has_value();
            }
        }
        if (!sound) {
            // The header holds, so the block's extent is known: the damage ends with it.
            if (damageStart < 0)
                damageStart = scanPosition;
            scanPosition = next;
            continue;
        }
        // A sound block closes the damaged run before it, which is then a corrupt block and not a
        // torn tail.
        if (damageStart >= 0)
            damaged.push_back({Damage::Kind::CorruptBlock, damageStart, scanPosition - damageStart});
        damageStart = -1;
        lastSoundEnd = next;
        // Sequence and end state follow the last sound block of any kind: a sound frames block
        // after an End block sets ended back to false.
        sequenceAfter = block->sequence + 1;
        ended = block->kind == BlockHeader::Kind::End;
        recoveredEnd = ended && (block->flags & BlockHeader::endedByRecovery) != 0;
        if (block->kind == BlockHeader::Kind::Frames) {
            frameTotal += block->frames;
            if (batches) {
                where.offset = scanPosition;
                where.port = block->port;
                // When found returns false the scan stops here; totals and damage cover only what
                // was read, and position() stays on this block.
                if (!found(where, *batches))
                    return state;
            }
        }
        scanPosition = next;
    }
    // Damage with no sound block after it runs to the end of the file.
    if (damageStart >= 0)
        damaged.push_back({Damage::Kind::TornTail, damageStart, total - damageStart});
    return state;
}

// Adapts a per-batch visit to scan's per-block callback; an empty visit turns decoding off for the
// quick checksum-only pass.
SessionReader::Status SessionReader::read(const Visit &visit, Content content)
{
    return scan(
        [&visit](const SessionIndex::Block &, const std::vector<FrameBatch> &batches) {
            for (const FrameBatch &batch : batches) {
                if (!visit(batch))
                    return false;
            }
            return true;
        },
        bool(visit), content);
}

// Empty batches add nothing, not even a line feed; e.g. batches "a", "", "b" of the port give
// "a\nb".
QString SessionReader::rawText(int port)
{
    QString text;
    read([&text, port](const FrameBatch &batch) {
        if (batch.port == port && !batch.text.isEmpty()) {
            if (!text.isEmpty())
                text += u'\n';
            text += batch.text;
        }
        return true;
    });
    return text;
}

// Needs header version 2 or later and room for the header plus two block headers. For a file of T
// bytes whose end block says R, the index block begins at T - BlockHeader::size - R, and its
// storedSize must equal R - BlockHeader::size.
std::optional<SessionIndex> SessionReader::storedIndex()
{
    // The end block comes last, and names the size of the index block before it.
    const qint64 total = device->size();
    if (header.version < 2 || total < SessionHeader::size + 2 * BlockHeader::size)
        return std::nullopt;
    const QByteArray last = readAt(total - BlockHeader::size, BlockHeader::size);
    const std::optional<BlockHeader> end =
        last.size() == BlockHeader::size ? BlockHeader::decode(last.constData()) : std::nullopt;
    if (!end || end->kind != BlockHeader::Kind::End || end->rawSize < BlockHeader::size
        || qint64(end->rawSize) > total - SessionHeader::size - BlockHeader::size)
        return std::nullopt;
    const qint64 at = total - BlockHeader::size - end->rawSize;
    const QByteArray start = readAt(at, BlockHeader::size);
    const std::optional<BlockHeader> block =
        start.size() == BlockHeader::size ? BlockHeader::decode(start.constData()) : std::nullopt;
    if (!block || block->kind != BlockHeader::Kind::Index
        || qint64(block->storedSize) != qint64(end->rawSize) - BlockHeader::size)
        return std::nullopt;
    const QByteArray stored = readAt(at + BlockHeader::size, block->storedSize);
    QByteArray raw;
    if (stored.size() != qsizetype(block->storedSize)
        || Crc32c::compute(stored.constData(), std::size_t(stored.size())) != block->payloadCrc
        || !decompressor->decompress(stored, block->rawSize, raw))
        return std::nullopt;
    // The index block's frames field carries its entry count, which decode must match exactly.
    std::optional<SessionIndex> index = SessionIndex::decode(raw, block->frames, header.startedSteadyNs);
    if (!index)
        return std::nullopt;
    // The blocks it names lie before it.
    for (const SessionIndex::Block &entry : index->all()) {
        // Each entry must begin after the header and leave at least a block header's room before
        // the index block.
        if (entry.offset < SessionHeader::size || entry.offset > at - BlockHeader::size)
            return std::nullopt;
    }
    // The end block stands in for a scan: totals and end flags come from it, no damage is
    // reported, and soundEnd is the file's end.
    frameTotal = end->frames;
    ended = true;
    recoveredEnd = (end->flags & BlockHeader::endedByRecovery) != 0;
    damaged.clear();
    lastSoundEnd = total;
    sequenceAfter = end->sequence + 1;
    index->setFinal();
    return index;
}

// Re-reads the header, then prefers the stored index. Otherwise it scans every block with decoding
// on and adds the summaries of ports 1 and 2. A built index is final only when the last sound
// block was an End block.
std::optional<SessionIndex> SessionReader::index()
{
    headerRead = false;
    if (open() != Status::Ok)
        return std::nullopt;
    if (std::optional<SessionIndex> stored = storedIndex())
        return stored;
    SessionIndex built;
    scan(
        [&built](const SessionIndex::Block &where, const std::vector<FrameBatch> &) {
            // Only ports 1 and 2 feed sensors; a block of any other port is kept out of sight.
            if (where.port == 1 || where.port == 2)
                built.add(where);
            return true;
        },
        true, Content::Readings);
    // scan returns the header's state, so only an unreadable header fails here; damage alone still
    // yields an index.
    if (state != Status::Ok)
        return std::nullopt;
    if (ended)
        built.setFinal();
    return built;
}

// Uses open()'s cached state, so many calls read the header once. The header at the named offset
// must be a frames block of the named port before its sizes are used, so a wrong offset yields
// nothing.
std::optional<std::vector<FrameBatch>> SessionReader::readBlock(const SessionIndex::Block &where, Content content)
{
    if (open() != Status::Ok)
        return std::nullopt;
    const QByteArray start = readAt(where.offset, BlockHeader::size);
    const std::optional<BlockHeader> block =
        start.size() == BlockHeader::size ? BlockHeader::decode(start.constData()) : std::nullopt;
    if (!block || block->kind != BlockHeader::Kind::Frames || block->port != where.port)
        return std::nullopt;
    const QByteArray stored = readAt(where.offset + BlockHeader::size, block->storedSize);
    QByteArray raw;
    if (stored.size() != qsizetype(block->storedSize)
        || Crc32c::compute(stored.constData(), std::size_t(stored.size())) != block->payloadCrc
        || !decompressor->decompress(stored, block->rawSize, raw))
        return std::nullopt;
    return BlockCodec::decodeRaw(raw, block->frames, block->port, content);
}
