#pragma once

#include "frames/framebatch.h"
#include "recording/sessionindex.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class SessionReader;

// The distance trace of one sensor of a recording as a view draws it: for each column of
// pixels, the least and the greatest distance of the frames that arrived within it.
//
// Everything is read through the file's index. A block or one of its chunks (SessionIndex)
// that lies within a column gives its least and greatest distance without being read; a block
// that straddles two columns is split into its chunks; a chunk (or a block of one chunk's
// readings) that straddles two columns counts in both while it is narrower than a column, else
// its block is read and each frame goes to its own column. A column thus holds every frame that
// arrived within it, and at most one chunk's frames from each side beyond it. So a whole day draws from the index alone, a zoom of any depth reads only the
// blocks it shows, and memory holds the index and a few blocks, however long the recording.
class TraceColumns
{
public:
    using Stamp = FrameBatch::Stamp;

    struct Column
    {
        qint32 min = 0;
        qint32 max = 0;
        bool any = false;

        void take(qint32 low, qint32 high)
        {
            min = any ? std::min(min, low) : low;
            max = any ? std::max(max, high) : high;
            any = true;
        }
    };

    // Frames of the blocks read, kept for the next views (8 MiB): a view that pans or zooms by
    // half finds half of its blocks decoded, even where it reads hundreds of them.
    static constexpr qint64 keptFrames = qint64(1) << 19;

    // `port` (1 or 2) of the recording at `path` whose blocks `index` names; times are counted
    // from `origin`, the recording's start.
    TraceColumns(std::shared_ptr<const SessionIndex> index, const QString &path, int port, Stamp origin);
    ~TraceColumns();
    TraceColumns(const TraceColumns &) = delete;
    TraceColumns &operator=(const TraceColumns &) = delete;

    // `count` columns of equal width over [fromNs, toNs), nanoseconds from the start.
    std::vector<Column> columns(qint64 fromNs, qint64 toNs, int count);
    // When the first and the last frame arrived, from the start; 0 and 0 without frames.
    qint64 firstNs();
    qint64 lastNs();
    // Blocks read from the file so far.
    qint64 blocksRead() const { return readCount; }

private:
    struct Frame
    {
        qint64 ns = 0;
        qint32 distanceMm = 0;
    };

    void refresh();
    qint64 nsOf(Stamp stamp) const { return std::chrono::duration_cast<std::chrono::nanoseconds>(stamp - origin).count(); }
    const std::vector<Frame> *framesOf(std::size_t block);

    const std::shared_ptr<const SessionIndex> index;
    const QString path;
    const int port;
    const Stamp origin;
    // The port's blocks as of the last view: the index only grows.
    std::vector<SessionIndex::Block> blocks;
    // How many of the port's blocks in the index have been looked at (those without frames are
    // not kept).
    qsizetype indexed = 0;
    std::unique_ptr<SessionReader> reader;
    // Blocks read, the last used first.
    std::list<std::size_t> recent;
    std::unordered_map<std::size_t, std::pair<std::vector<Frame>, std::list<std::size_t>::iterator>> kept;
    qint64 readCount = 0;
    qint64 keptCount = 0;
};
