#pragma once

#include "frames/framebatch.h"
#include "recording/sessionheader.h"
#include "recording/sessionindex.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

class ZstdCompressor;
class ZstdDecompressor;

// The payload of a frames block: the batches of one port, stored column by column so that
// the compressor sees alike values side by side.
//
// Every line of a batch is one of two shapes. A frame "YY<digits>T<digits>E" whose digit runs
// have at most `maxLeadingZeros` leading zeros and values that fit 64 bits is kept as numbers:
// its leading zeros, the distance and the sensor time each as the difference from the previous
// frame's; a stream that wanders by a few millimetres and ticks by the same step takes a few
// bits a frame after compression. Any other line is kept as it is, in UTF-16 units. Arrival
// stamps are kept as what is left once the sensor's own time step has been taken out of the
// step between two arrivals: zero for frames the reader spread by their sensor times.
//
// Before compression (all integers are the variable-length ones of varint.h, signed ones
// zig-zag coded), the payload is the batch count, then seven sections, each its length in
// bytes followed by its bytes:
//   batches    per batch: lines * 2 + 1 if its text does not end with a line feed
//   shapes     per line one byte: 0 frame kept as numbers, 1 line kept as it is
//   zeros      per frame: leading zeros of the distance, of the time
//   distances  per frame: distance minus the previous frame's (0 before the first)
//   times      per frame: sensor time minus the previous frame's (0 before the first)
//   arrivals   per line: arrival minus the previous line's (0 before the first), in steady
//              clock nanoseconds, minus the sensor time step when both lines are frames; from
//              version 2 of the file on as Varint::appendSpan writes it (whole microseconds,
//              the nanoseconds left over only where there are any)
//   literals   per line kept as it is: its length in UTF-16 units, then the units
// The whole is one zstd frame. Each block stands alone: nothing refers to an earlier block.
//
// Frames are coded from the numbers their batch was read into, so a frame is read once on its
// way to the disk, and decoded back into numbers without reading text again.
class BlockCodec
{
public:
    using Stamp = FrameBatch::Stamp;

    static constexpr int maxLeadingZeros = 255;
    // zstd's level for the blocks: see README, "Session files", for bytes per frame against the
    // writer's time at other levels.
    static constexpr int compressionLevel = 19;
    // A block whose text would be longer is damage: leading zeros could otherwise blow a small
    // payload up beyond any memory. Writers keep far below it (see SessionWriter).
    static constexpr qsizetype maxTextSize = 64 * 1024 * 1024;

    // Codes blocks of a file of `version` (SessionHeader): the current one, or the first for a
    // file that is to look as that version wrote it.
    explicit BlockCodec(quint16 version = SessionHeader::currentVersion)
        : fileVersion(version)
    {
    }

    // Adds a batch as the serial reader makes them: each frame of its readings on a line of its
    // own, followed by a line feed, one arrival per reading.
    void add(const FrameBatch &batch);
    // Adds any text. `arrivals` holds one stamp per line; lines beyond it repeat its last stamp
    // (or the start of the steady clock when it is empty), stamps beyond the lines are ignored.
    void addText(QStringView text, const std::vector<Stamp> &arrivals);

    bool isEmpty() const { return batchCount == 0; }
    quint32 lines() const { return lineTotal; }
    // UTF-16 units of the text added so far.
    qsizetype textSize() const { return textTotal; }
    // The columns' size so far, before compression.
    qsizetype rawSize() const;

    struct Payload
    {
        QByteArray stored;
        quint32 rawSize = 0;
        quint32 lines = 0;
        // What the block holds, for the file's index (all but where it lies).
        SessionIndex::Block summary;

        // The block as it goes into the file: its header, then the stored bytes.
        QByteArray block(int port, quint32 sequence) const;
    };
    // The compressed payload of the batches added so far; the codec starts afresh. An empty
    // `stored` means that zstd failed.
    Payload take(ZstdCompressor &compressor);

    // What a decoded batch is to hold.
    enum class Content {
        // Its text and its readings.
        All,
        // Its readings and arrivals only: the text stays empty.
        Readings,
    };
    // The batches of a block's decompressed payload, given the line count its header names;
    // nothing when the payload does not decode to exactly that. With `summary`, what the block
    // holds goes there too (all but where it lies).
    static std::optional<std::vector<FrameBatch>> decodeRaw(const QByteArray &raw, quint32 lines, int port,
                                                            Content content = Content::All,
                                                            SessionIndex::Block *summary = nullptr,
                                                            quint16 version = SessionHeader::currentVersion);
    // The same from the payload as stored, given the sizes its header names.
    static std::optional<std::vector<FrameBatch>> decode(const QByteArray &stored, quint32 rawSize, quint32 lines,
                                                         int port, ZstdDecompressor &decompressor,
                                                         Content content = Content::All,
                                                         quint16 version = SessionHeader::currentVersion);

private:
    void addFrame(const FrameParser::Reading &reading, Stamp arrival);
    void addLiteral(QStringView line, Stamp arrival);
    void addArrival(Stamp arrival, std::uint64_t expectedStep);
    void noteReading(const FrameParser::Reading &reading, Stamp arrival);

    quint16 fileVersion;
    std::uint64_t batchCount = 0;
    quint32 lineTotal = 0;
    qsizetype textTotal = 0;
    QByteArray batches;
    QByteArray shapes;
    QByteArray zeros;
    QByteArray distances;
    QByteArray times;
    QByteArray arrivalSteps;
    QByteArray literals;
    std::uint64_t lastDistance = 0;
    std::uint64_t lastTime = 0;
    std::uint64_t lastArrival = 0;
    bool lastWasFrame = false;
    SessionIndex::Block summary;
    Stamp firstLineArrival;
    Stamp lastLineArrival;
};
