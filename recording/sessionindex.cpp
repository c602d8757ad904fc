/*
 * Keeps, per port, the blocks written to a session file with their running totals, bounds and
 * arrival times, and writes them as the payload of an index block. add works out each block's
 * batchesBefore, framesBefore and textBefore from the last block of the same port; findBatch and
 * findText then binary-search those totals. A mutex guards the block list, the per-port positions
 * and the final flag. encode and decode mirror each other field by field with deltas, and
 * endOfFile wraps the compressed result in an index block followed by an end block.
 */
#include "recording/sessionindex.h"

#include "recording/blockheader.h"
#include "recording/crc32c.h"
#include "recording/varint.h"
#include "recording/zstdcontext.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// A negative count wraps in the unsigned value; stampOf casts it back to the signed count, so the
// round trip holds.
std::uint64_t nanosecondsOf(SessionIndex::Stamp stamp)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count());
}

SessionIndex::Stamp stampOf(std::uint64_t ns)
{
    const std::chrono::nanoseconds since(static_cast<std::chrono::nanoseconds::rep>(ns));
    return SessionIndex::Stamp(std::chrono::duration_cast<SessionIndex::Stamp::duration>(since));
}

} // namespace

// Holds only the other index's lock; this object's mutex is a fresh one, since a mutex cannot be
// copied.
SessionIndex::SessionIndex(const SessionIndex &other)
{
    const std::lock_guard<std::mutex> lock(other.mutex);
    blocks = other.blocks;
    byPort[0] = other.byPort[0];
    byPort[1] = other.byPort[1];
    final = other.final;
}

SessionIndex &SessionIndex::operator=(const SessionIndex &other)
{
    if (this == &other)
        return *this;
    // Copying first under the other's lock, then moving in under this lock, means the two mutexes
    // are never held together, so a = b and b = a running at once cannot deadlock.
    SessionIndex copy(other);
    const std::lock_guard<std::mutex> lock(mutex);
    blocks = std::move(copy.blocks);
    byPort[0] = std::move(copy.byPort[0]);
    byPort[1] = std::move(copy.byPort[1]);
    final = copy.final;
    return *this;
}

void SessionIndex::Block::note(const FrameParser::Reading &reading, Stamp arrival)
{
    // The first reading sets the block's first values and seeds its bounds, so the min and max
    // below compare against a real reading.
    if (frames == 0) {
        firstArrival = arrival;
        firstSensorMs = reading.sensorTimeMs;
        minDistanceMm = reading.distanceMm;
        maxDistanceMm = reading.distanceMm;
    }
    // A chunk opens at readings 0, chunkFrames, 2 × chunkFrames and so on, counted from 0.
    if (frames % chunkFrames == 0)
        chunks.push_back(Chunk{arrival, reading.distanceMm, reading.distanceMm});
    Chunk &chunk = chunks.back();
    chunk.minDistanceMm = std::min(chunk.minDistanceMm, reading.distanceMm);
    chunk.maxDistanceMm = std::max(chunk.maxDistanceMm, reading.distanceMm);
    ++frames;
    lastArrival = arrival;
    lastSensorMs = reading.sensorTimeMs;
    minDistanceMm = std::min(minDistanceMm, reading.distanceMm);
    maxDistanceMm = std::max(maxDistanceMm, reading.distanceMm);
}

void SessionIndex::Block::settle()
{
    // Without this, a block of at most chunkFrames readings would encode one chunk, which decode
    // refuses; the block's own first arrival and bounds already say the same.
    if (chunks.size() < 2)
        chunks.clear();
}

std::size_t SessionIndex::slot(int port)
{
    // Every per-port call below throws through here for a bad port; decode checks the port itself
    // before calling add.
    if (port != 1 && port != 2)
        throw std::invalid_argument("Port number must be 1 or 2");
    return std::size_t(port - 1);
}

void SessionIndex::add(Block block)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::size_t> &mine = byPort[slot(block.port)];
    // Totals carry on from this port's previous block only. For example, a last block with
    // batchesBefore 10 and batches 4 gives the new one batchesBefore 14.
    if (!mine.empty()) {
        const Block &last = blocks[mine.back()];
        block.batchesBefore = last.batchesBefore + last.batches;
        block.framesBefore = last.framesBefore + last.frames;
        block.textBefore = last.textBefore + last.textLength;
    } else {
        block.batchesBefore = 0;
        block.framesBefore = 0;
        block.textBefore = 0;
    }
    // The index is taken before the push, so byPort lists positions in `blocks` in the order that
    // port's blocks were added.
    mine.push_back(blocks.size());
    blocks.push_back(block);
}

void SessionIndex::setFinal()
{
    const std::lock_guard<std::mutex> lock(mutex);
    final = true;
}

bool SessionIndex::isFinal() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return final;
}

qsizetype SessionIndex::count(int port) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return qsizetype(byPort[slot(port)].size());
}

SessionIndex::Block SessionIndex::at(int port, qsizetype i) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    // `i` is not checked: it must lie from 0 to count(port) - 1.
    return blocks[byPort[slot(port)][std::size_t(i)]];
}

qint64 SessionIndex::batches(int port) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::size_t> &mine = byPort[slot(port)];
    if (mine.empty())
        return 0;
    const Block &last = blocks[mine.back()];
    return last.batchesBefore + last.batches;
}

qint64 SessionIndex::frames(int port) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::size_t> &mine = byPort[slot(port)];
    if (mine.empty())
        return 0;
    const Block &last = blocks[mine.back()];
    return last.framesBefore + last.frames;
}

qsizetype SessionIndex::findBatch(int port, qint64 batch) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::size_t> &mine = byPort[slot(port)];
    // upper_bound needs the per-port totals to grow from block to block, which add guarantees. For
    // example, with blocks covering batches 0–3 and 4–9, batch 4 is not below 4 but is below 10,
    // so the answer is block 1.
    const auto found = std::upper_bound(mine.cbegin(), mine.cend(), batch, [this](qint64 wanted, std::size_t i) {
        return wanted < blocks[i].batchesBefore + blocks[i].batches;
    });
    // -1 for a negative batch, one past the port's last, or a port with no blocks.
    return found == mine.cend() || batch < 0 ? -1 : qsizetype(found - mine.cbegin());
}

qsizetype SessionIndex::findText(int port, qint64 position) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::size_t> &mine = byPort[slot(port)];
    const auto found = std::upper_bound(mine.cbegin(), mine.cend(), position, [this](qint64 wanted, std::size_t i) {
        return wanted < blocks[i].textEnd();
    });
    return found == mine.cend() || position < 0 ? -1 : qsizetype(found - mine.cbegin());
}

std::vector<SessionIndex::Block> SessionIndex::all() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return blocks;
}

QByteArray SessionIndex::encode(qint64 originNs) const
{
    // Row after row, each value against the row before, so that a steady recording's rows are
    // alike and zstd finds the repeats.
    const std::vector<Block> entries = all();
    QByteArray raw;
    std::uint64_t lastOffset = 0;
    auto lastArrival = std::uint64_t(originNs);
    std::uint64_t lastSensor = 0;
    std::uint64_t lastMin = 0;
    for (const Block &block : entries) {
        // Each row stores its offset as the difference from the previous row's; decode adds them
        // back up.
        Varint::append(raw, std::uint64_t(block.offset) - lastOffset);
        lastOffset = std::uint64_t(block.offset);
        Varint::append(raw, std::uint64_t(block.port));
        Varint::append(raw, block.batches);
        Varint::append(raw, block.lines);
        Varint::append(raw, block.frames);
        Varint::append(raw, std::uint64_t(block.textLength));
        const std::uint64_t first = nanosecondsOf(block.firstArrival);
        Varint::appendSpan(raw, first - lastArrival);
        Varint::appendSpan(raw, nanosecondsOf(block.lastArrival) - first);
        lastArrival = first;
        // Sensor times and distances can fall from row to row, so their differences go through
        // Varint::zigzag; the subtraction wraps in unsigned arithmetic and decode's addition wraps
        // back.
        Varint::append(raw, Varint::zigzag(std::uint64_t(block.firstSensorMs) - lastSensor));
        Varint::append(raw, Varint::zigzag(std::uint64_t(block.lastSensorMs) - std::uint64_t(block.firstSensorMs)));
        // The next row's first sensor time is taken against this row's last one.
        lastSensor = std::uint64_t(block.lastSensorMs);
        const auto min = std::uint64_t(qint64(block.minDistanceMm));
        Varint::append(raw, Varint::zigzag(min - lastMin));
        Varint::append(raw, Varint::zigzag(std::uint64_t(qint64(block.maxDistanceMm)) - min));
        lastMin = min;
        // Chunks follow their count: each start is taken against the previous chunk's start (the
        // first against the block's first arrival), and its bounds against the block's minimum.
        Varint::append(raw, block.chunks.size());
        std::uint64_t lastChunk = first;
        for (const Chunk &chunk : block.chunks) {
            const std::uint64_t at = nanosecondsOf(chunk.firstArrival);
            Varint::appendSpan(raw, at - lastChunk);
            lastChunk = at;
            Varint::append(raw, Varint::zigzag(std::uint64_t(qint64(chunk.minDistanceMm)) - min));
            Varint::append(raw, Varint::zigzag(std::uint64_t(qint64(chunk.maxDistanceMm)) - std::uint64_t(qint64(chunk.minDistanceMm))));
        }
    }
    return raw;
}

std::optional<SessionIndex> SessionIndex::decode(const QByteArray &raw, quint32 entries, qint64 originNs)
{
    Varint::Cursor in(raw.constData(), raw.size());
    SessionIndex index;
    std::uint64_t offset = 0;
    auto lastArrival = std::uint64_t(originNs);
    std::uint64_t lastSensor = 0;
    std::uint64_t lastMin = 0;
    constexpr auto max32 = std::uint64_t(std::numeric_limits<quint32>::max());
    for (quint32 i = 0; i < entries; ++i) {
        Block block;
        // All of the row's fields are read before the checks below, which ask in.ok() once for all
        // of them.
        offset += in.next();
        block.offset = qint64(offset);
        const std::uint64_t port = in.next();
        const std::uint64_t batches = in.next();
        const std::uint64_t lines = in.next();
        const std::uint64_t frames = in.next();
        const std::uint64_t textLength = in.next();
        const std::uint64_t first = lastArrival + in.nextSpan();
        const std::uint64_t last = first + in.nextSpan();
        lastArrival = first;
        const std::uint64_t firstSensor = lastSensor + Varint::unzigzag(in.next());
        const std::uint64_t lastSensorOfBlock = firstSensor + Varint::unzigzag(in.next());
        lastSensor = lastSensorOfBlock;
        const std::uint64_t minDistance = lastMin + Varint::unzigzag(in.next());
        const std::uint64_t maxDistance = minDistance + Varint::unzigzag(in.next());
        lastMin = minDistance;
        const std::uint64_t chunkCount = in.next();
        // Ports other than 1 and 2 are refused here, before add would throw for them.
        if (!in.ok() || (port != 1 && port != 2) || batches > max32 || lines > max32 || frames > max32
            || batches == 0 || textLength > std::uint64_t(std::numeric_limits<qint32>::max()) || block.offset < 0)
            return std::nullopt;
        // A block of more than one chunk's readings has a chunk for each `chunkFrames` of them.
        if (chunkCount != 0 && (frames <= chunkFrames || chunkCount != (frames + chunkFrames - 1) / chunkFrames))
            return std::nullopt;
        // Chunk starts chain from the block's first arrival, as encode wrote them.
        std::uint64_t lastChunk = first;
        for (std::uint64_t c = 0; c < chunkCount; ++c) {
            Chunk chunk;
            lastChunk += in.nextSpan();
            chunk.firstArrival = stampOf(lastChunk);
            const std::uint64_t chunkMin = minDistance + Varint::unzigzag(in.next());
            chunk.minDistanceMm = qint32(qint64(chunkMin));
            chunk.maxDistanceMm = qint32(qint64(chunkMin + Varint::unzigzag(in.next())));
            block.chunks.push_back(chunk);
        }
        block.port = int(port);
        block.batches = quint32(batches);
        block.lines = quint32(lines);
        block.frames = quint32(frames);
        block.textLength = qint64(textLength);
        block.firstArrival = stampOf(first);
        block.lastArrival = stampOf(last);
        block.firstSensorMs = qint64(firstSensor);
        block.lastSensorMs = qint64(lastSensorOfBlock);
        block.minDistanceMm = qint32(qint64(minDistance));
        block.maxDistanceMm = qint32(qint64(maxDistance));
        // add recomputes the running totals, so they never travel in the payload.
        index.add(block);
    }
    // Bytes left after `entries` rows mean the payload and the count disagree.
    if (!in.ok() || !in.atEnd())
        return std::nullopt;
    return index;
}

QByteArray SessionIndex::endOfFile(qint64 originNs, quint32 sequence, quint32 lines, ZstdCompressor &compressor) const
{
    QByteArray indexBlock;
    const QByteArray raw = encode(originNs);
    const QByteArray stored = compressor.compress(raw);
    // When compress returns nothing, no index block is written and the end block records an index
    // size of 0.
    if (!stored.isEmpty()) {
        BlockHeader header;
        header.kind = BlockHeader::Kind::Index;
        // The index block takes the given sequence and the end block the next one.
        header.sequence = sequence++;
        // For an index block, frames counts the blocks it describes.
        header.frames = quint32(all().size());
        header.rawSize = quint32(raw.size());
        header.storedSize = quint32(stored.size());
        header.payloadCrc = Crc32c::compute(stored.constData(), std::size_t(stored.size()));
        indexBlock = header.encode() + stored;
    }
    // The end block records the whole index block's size, header included: a 200-byte compressed
    // payload gives 232.
    return indexBlock + BlockHeader::end(sequence, lines, quint32(indexBlock.size())).encode();
}
