/*
 * Turns a BlockHeader into its 32 little-endian bytes and back. encode writes each field at its
 * fixed offset and then seals bytes 0 to 27 with a CRC-32C at offset 28. decode accepts bytes only
 * when the sync and that checksum match, the kind is one of the three known ones and the sizes
 * stay within the limits. end builds the header of a block that has no payload.
 */
#include "recording/blockheader.h"

#include "recording/crc32c.h"

#include <QtEndian>

#include <cstring>

QByteArray BlockHeader::encode() const
{
    // Zero-filled, so byte 7 and any field left at its default are written as 0.
    QByteArray bytes(size, '\0');
    char *out = bytes.data();
    std::memcpy(out, sync.data(), sync.size());
    out[4] = static_cast<char>(kind);
    out[5] = static_cast<char>(port);
    out[6] = static_cast<char>(flags);
    qToLittleEndian<quint32>(sequence, out + 8);
    qToLittleEndian<quint32>(frames, out + 12);
    qToLittleEndian<quint32>(rawSize, out + 16);
    qToLittleEndian<quint32>(storedSize, out + 20);
    qToLittleEndian<quint32>(payloadCrc, out + 24);
    // Computed last, over the 28 bytes already written, so it covers every field including the
    // payload checksum.
    qToLittleEndian<quint32>(Crc32c::compute(out, 28), out + 28);
    return bytes;
}

std::optional<BlockHeader> BlockHeader::decode(const char *data)
{
    // The checksum is checked before any field is trusted; `data` must hold at least `size` bytes.
    if (std::memcmp(data, sync.data(), sync.size()) != 0
        || qFromLittleEndian<quint32>(data + 28) != Crc32c::compute(data, 28))
        return std::nullopt;
    BlockHeader header;
    const auto kind = static_cast<quint8>(data[4]);
    if (kind != quint8(Kind::Frames) && kind != quint8(Kind::End) && kind != quint8(Kind::Index))
        return std::nullopt;
    header.kind = Kind(kind);
    header.port = static_cast<quint8>(data[5]);
    header.flags = static_cast<quint8>(data[6]);
    header.sequence = qFromLittleEndian<quint32>(data + 8);
    header.frames = qFromLittleEndian<quint32>(data + 12);
    header.rawSize = qFromLittleEndian<quint32>(data + 16);
    header.storedSize = qFromLittleEndian<quint32>(data + 20);
    header.payloadCrc = qFromLittleEndian<quint32>(data + 24);
    // An end block has no payload, so a nonzero stored size means damage.
    if (header.rawSize > maxRawSize || header.storedSize > maxStoredSize
        || (header.kind == Kind::End && header.storedSize != 0))
        return std::nullopt;
    return header;
}

BlockHeader BlockHeader::end(quint32 sequence, quint32 totalFrames, quint32 indexSize)
{
    BlockHeader header;
    header.kind = Kind::End;
    header.sequence = sequence;
    header.frames = totalFrames;
    header.rawSize = indexSize;
    // The checksum of zero bytes, matching the storedSize of 0 that an end block keeps.
    header.payloadCrc = Crc32c::compute(nullptr, 0);
    return header;
}
