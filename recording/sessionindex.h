#pragma once

#include "frames/framebatch.h"

#include <QByteArray>
#include <QtGlobal>

#include <mutex>
#include <optional>
#include <vector>

// Where each frames block of a session file lies and what it holds: enough to find a batch, a
// character of a raw view's text or a moment of the recording without reading the blocks
// before it, and to describe a recording without decoding it.
//
// The writer of a file adds each block once it is on the disk; readers on other threads look
// blocks up meanwhile. A file that ended cleanly keeps its index in an index block just
// before its end; for any other file a reader builds it by reading the blocks.
class ZstdCompressor;

class SessionIndex
{
public:
    using Stamp = FrameBatch::Stamp;

    // The readings of a block, `chunkFrames` at a time: enough to draw a stretch of the
    // recording far narrower than a block without reading the block.
    static constexpr quint32 chunkFrames = 256;
    struct Chunk
    {
        Stamp firstArrival;
        qint32 minDistanceMm = 0;
        qint32 maxDistanceMm = 0;
    };

    struct Block
    {
        // Where its header begins in the file.
        qint64 offset = 0;
        int port = 0;
        quint32 batches = 0;
        quint32 lines = 0;
        // Its readings (frames).
        quint32 frames = 0;
        // Characters of its batches' text, the line feeds between batches not counted.
        qint64 textLength = 0;
        // When its first and last readings arrived; with no reading, its first and last lines.
        Stamp firstArrival;
        Stamp lastArrival;
        // Sensor times and distances (32-bit rule) of its readings; -1 and 0 with none.
        qint64 firstSensorMs = -1;
        qint64 lastSensorMs = -1;
        qint32 minDistanceMm = 0;
        qint32 maxDistanceMm = 0;
        // Its readings in chunks of `chunkFrames`, the last one holding the rest; none when
        // the block holds no more than one chunk's worth (the block says it all).
        std::vector<Chunk> chunks;
        // Set by add(): what blocks of the same port before it hold.
        qint64 batchesBefore = 0;
        qint64 framesBefore = 0;
        qint64 textBefore = 0;

        // Where its first batch's text begins in its port's raw-view text (the batches joined
        // by one line feed), and where its last one ends (the position after it).
        qint64 textStart() const { return textBefore + batchesBefore; }
        qint64 textEnd() const { return textBefore + textLength + batchesBefore + batches - 1; }

        // Takes the next reading of the block into what it holds.
        void note(const FrameParser::Reading &reading, Stamp arrival);
        // Drops chunks that say no more than the block (see `chunks`).
        void settle();
    };

    SessionIndex() = default;
    SessionIndex(const SessionIndex &other);
    SessionIndex &operator=(const SessionIndex &other);

    // Adds the next block of the file; its port's counts before it are filled in.
    void add(Block block);
    // No block is added any more: the file has ended, or its writer failed.
    void setFinal();
    bool isFinal() const;

    // Blocks of port `port` (1 or 2) so far, and what they hold together.
    qsizetype count(int port) const;
    Block at(int port, qsizetype i) const;
    qint64 batches(int port) const;
    qint64 frames(int port) const;
    // The block of `port` that holds batch `batch`, or -1.
    qsizetype findBatch(int port, qint64 batch) const;
    // The block of `port` whose text (with the line feed before its first batch) holds
    // character `position` of the raw-view text, or -1.
    qsizetype findText(int port, qint64 position) const;
    // Every block of every port, in the order of the file.
    std::vector<Block> all() const;

    // The index as an index block's payload stores it (before compression); `origin` is the
    // steady clock at the recording's start, which arrivals are kept against.
    QByteArray encode(qint64 originNs) const;
    // An index from a payload; nothing when it does not decode to exactly `entries` blocks.
    static std::optional<SessionIndex> decode(const QByteArray &raw, quint32 entries, qint64 originNs);
    // What ends a file of this index: its index block, taking sequence number `sequence`, then
    // the end block, with the `lines` of all frames blocks. Just the end block when zstd fails.
    QByteArray endOfFile(qint64 originNs, quint32 sequence, quint32 lines, ZstdCompressor &compressor) const;

private:
    static std::size_t slot(int port);

    mutable std::mutex mutex;
    std::vector<Block> blocks;
    std::vector<std::size_t> byPort[2];
    bool final = false;
};
