/*
 * Turns one port's blocks, taken from a session index that can grow, into the least and greatest
 * distance per pixel column. Frames are read from the file only for blocks and chunks wider than a
 * column. refresh() appends newly indexed blocks before each query, so firstNs, lastNs and columns
 * see the index as it is at that moment. framesOf() decodes a block once and keeps it in a
 * least-recently-used cache capped at keptFrames frames. It opens the SessionReader on the first
 * block it has to read.
 */
#include "review/tracecolumns.h"

#include "recording/sessionreader.h"

#include <algorithm>
#include <cmath>

TraceColumns::TraceColumns(std::shared_ptr<const SessionIndex> blocksOnDisk, const QString &file, int sensorPort,
                           Stamp start)
    : index(std::move(blocksOnDisk))
    , path(file)
    , port(sensorPort)
    , origin(start)
{
}

TraceColumns::~TraceColumns() = default;

void TraceColumns::refresh()
{
    const qsizetype count = index->count(port);
    // `indexed` counts index entries looked at, not blocks kept, so a block without frames is
    // passed over once and never checked again; the loop only appends.
    for (; indexed < count; ++indexed) {
        SessionIndex::Block block = index->at(port, indexed);
        if (block.frames > 0)
            blocks.push_back(std::move(block));
    }
}

qint64 TraceColumns::firstNs()
{
    refresh();
    return blocks.empty() ? 0 : nsOf(blocks.front().firstArrival);
}

qint64 TraceColumns::lastNs()
{
    refresh();
    return blocks.empty() ? 0 : nsOf(blocks.back().lastArrival);
}

const std::vector<TraceColumns::Frame> *TraceColumns::framesOf(std::size_t block)
{
    // A hit moves the block to the front of `recent`; splice relinks the list node, so the
    // iterator stored in `kept` stays valid.
    const auto found = kept.find(block);
    if (found != kept.end()) {
        recent.splice(recent.begin(), recent, found->second.second);
        return &found->second.first;
    }
    // The reader is opened on the first miss and kept; a failed open is dropped, so the next miss
    // tries again.
    if (!reader) {
        reader = std::make_unique<SessionReader>(path);
        if (reader->open() != SessionReader::Status::Ok) {
            reader.reset();
            return nullptr;
        }
    }
    const std::optional<std::vector<FrameBatch>> batches =
        reader->readBlock(blocks[block], SessionReader::Content::Readings);
    // A failed read caches nothing, so the same block is tried again by the next view.
    if (!batches)
        return nullptr;
    ++readCount;
    std::vector<Frame> frames;
    frames.reserve(blocks[block].frames);
    for (const FrameBatch &batch : *batches) {
        for (qsizetype i = 0; i < batch.readings.size(); ++i)
            frames.push_back(Frame{nsOf(batch.arrivals[std::size_t(i)]), batch.readings.at(i).distanceMm});
    }
    // Evicts the least recently used blocks until the new one fits. A block larger than keptFrames
    // on its own empties the cache and is still kept, since the loop stops when `recent` is empty.
    while (!recent.empty() && keptCount + qint64(frames.size()) > keptFrames) {
        const auto oldest = kept.find(recent.back());
        keptCount -= qint64(oldest->second.first.size());
        kept.erase(oldest);
        recent.pop_back();
    }
    keptCount += qint64(frames.size());
    recent.push_front(block);
    auto &entry = kept[block];
    entry.first = std::move(frames);
    entry.second = recent.begin();
    return &entry.first;
}

std::vector<TraceColumns::Column> TraceColumns::columns(qint64 fromNs, qint64 toNs, int count)
{
    // The result always has max(count, 0) columns, each with `any` false when the range is empty
    // or reversed.
    std::vector<Column> result(std::size_t(std::max(count, 0)));
    if (count <= 0 || toNs <= fromNs)
        return result;
    refresh();
    // For example [0, 1 000 000) over 100 columns gives a width of 10 000 ns, and a frame at 25
    // 000 ns falls in column 2.
    const double width = double(toNs - fromNs) / double(count);
    const auto columnOf = [&](qint64 ns) {
        return qint64(std::floor(double(ns - fromNs) / width));
    };
    // Puts a stretch [first, last] with its least and greatest distance into every column it
    // reaches within the view.
    const auto take = [&](qint64 first, qint64 last, qint32 low, qint32 high) {
        if (last < fromNs || first >= toNs)
            return;
        // Clamping keeps a stretch that starts before the view or ends after it inside the
        // columns. With the width above, a stretch from 5 000 to 25 000 lands in columns 0, 1 and
        // 2.
        const qint64 begin = std::max<qint64>(0, columnOf(first));
        const qint64 end = std::min<qint64>(count - 1, columnOf(last));
        for (qint64 c = begin; c <= end; ++c)
            result[std::size_t(c)].take(low, high);
    };
    // partition_point assumes blocks in arrival order: it finds the first block whose last frame
    // is not before the view, and the loop stops at the first block that starts at or after toNs.
    const auto firstShown = std::partition_point(blocks.cbegin(), blocks.cend(), [&](const SessionIndex::Block &b) {
        return nsOf(b.lastArrival) < fromNs;
    });
    for (auto it = firstShown; it != blocks.cend() && nsOf(it->firstArrival) < toNs; ++it) {
        const SessionIndex::Block &block = *it;
        const qint64 first = nsOf(block.firstArrival);
        const qint64 last = nsOf(block.lastArrival);
        // A block that lies within one column is drawn from its index summary without being read.
        if (columnOf(first) == columnOf(last)) {
            take(first, last, block.minDistanceMm, block.maxDistanceMm);
            continue;
        }
        // The block's position in `blocks`, which is the key framesOf() caches it under.
        const auto blockIndex = std::size_t(it - blocks.cbegin());
        const auto byFrames = [&](std::size_t fromFrame, std::size_t toFrame) {
            const std::vector<Frame> *frames = framesOf(blockIndex);
            if (!frames) {
                // What cannot be read is drawn from what the index says of it.
                take(first, last, block.minDistanceMm, block.maxDistanceMm);
                // False tells the chunk loop that the whole block is already drawn from its
                // summary.
                return false;
            }
            // The bound on frames->size() keeps a short last chunk, or a block with fewer frames
            // than asked for, inside the vector.
            for (std::size_t f = fromFrame; f < std::min(toFrame, frames->size()); ++f)
                take((*frames)[f].ns, (*frames)[f].ns, (*frames)[f].distanceMm, (*frames)[f].distanceMm);
            return true;
        };
        if (block.chunks.empty()) {
            // A block of one chunk's readings is one: it counts in both while it is narrower.
            if (double(last - first) <= width)
                take(first, last, block.minDistanceMm, block.maxDistanceMm);
            else
                byFrames(0, block.frames);
            continue;
        }
        for (std::size_t c = 0; c < block.chunks.size(); ++c) {
            const SessionIndex::Chunk &chunk = block.chunks[c];
            const qint64 chunkFirst = nsOf(chunk.firstArrival);
            // A chunk ends where the next one begins, and the last one ends at the block's last
            // arrival.
            const qint64 chunkLast = c + 1 < block.chunks.size() ? nsOf(block.chunks[c + 1].firstArrival) : last;
            // A chunk straddling two columns counts in both while it is narrower than a column.
            if (double(chunkLast - chunkFirst) <= width || columnOf(chunkFirst) == columnOf(chunkLast)) {
                take(chunkFirst, chunkLast, chunk.minDistanceMm, chunk.maxDistanceMm);
            } else if (!byFrames(c * SessionIndex::chunkFrames, (c + 1) * SessionIndex::chunkFrames)) {
                // byFrames() could not read the block and has drawn all of it, so the remaining
                // chunks would add nothing.
                break;
            }
        }
    }
    return result;
}
