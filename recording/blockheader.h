#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

// The fixed start of every block after the session header (little-endian):
//   0  sync, 4 bytes "TVBK": where a reader looks for the next block past damage
//   4  kind, 8 bits: 1 frames of one port, 2 end of the recording, 3 the file's index
//   5  port, 8 bits (0 for an end or index block)
//   6  flags, 8 bits: in an end block, bit 0 set when the end was put on by recovery (the
//      program that wrote the file never got to it); 0 in every other block. Readers before
//      the flag ignored the byte, so files with it read as before.
//   7  zero, 8 bits
//   8  sequence number of the block in its file, 32 bits, from 0
//  12  frames: lines in a frames block; in an end block, all lines of the file; in an index
//      block, the blocks it describes
//  16  size of the payload once decompressed, 32 bits; in an end block (which has no
//      payload), the size of the index block right before it, header included, or 0
//  20  size of the payload as stored, 32 bits; it follows the header
//  24  CRC-32C of the stored payload
//  28  CRC-32C of bytes 0 to 27
struct BlockHeader
{
    static constexpr std::array<char, 4> sync{'T', 'V', 'B', 'K'};
    static constexpr qsizetype size = 32;
    // Larger sizes are damage: no writer makes them, and a reader allocates no more.
    static constexpr quint32 maxRawSize = 16 * 1024 * 1024;
    static constexpr quint32 maxStoredSize = maxRawSize + 1024 * 1024;

    enum class Kind : quint8 { Frames = 1, End = 2, Index = 3 };
    // Bits of `flags` in an end block.
    static constexpr quint8 endedByRecovery = 0x01;

    Kind kind = Kind::Frames;
    quint8 port = 0;
    quint8 flags = 0;
    quint32 sequence = 0;
    quint32 frames = 0;
    quint32 rawSize = 0;
    quint32 storedSize = 0;
    quint32 payloadCrc = 0;

    QByteArray encode() const;
    // The header in `size` bytes at `data`, if its sync, checksum, kind and sizes are sound.
    static std::optional<BlockHeader> decode(const char *data);
    // An end block: no payload; `indexSize` is that of the index block before it, if any.
    static BlockHeader end(quint32 sequence, quint32 totalFrames, quint32 indexSize = 0);
};
