/*
 * Writes and checks the 36-byte session file header. encode lays out the magic, version and start
 * times, then a CRC-32C of bytes 0 to 31. decode sorts what it reads into the Check outcomes,
 * testing in an order that settles each outcome from as few bytes as are there.
 */
#include "recording/sessionheader.h"

#include "recording/crc32c.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

QByteArray SessionHeader::encode() const
{
    QByteArray bytes(size, '\0');
    char *out = bytes.data();
    std::memcpy(out, magic.data(), magic.size());
    qToLittleEndian<quint16>(version, out + 8);
    qToLittleEndian<qint64>(startedMsUtc, out + 16);
    qToLittleEndian<qint64>(startedSteadyNs, out + 24);
    qToLittleEndian<quint32>(Crc32c::compute(out, 32), out + 32);
    return bytes;
}

SessionHeader::Check SessionHeader::decode(const QByteArray &bytes)
{
    // Comparing only the bytes present lets a file cut inside the magic count as Torn, not
    // NotASession; empty input compares zero bytes and so comes out Torn.
    const auto magicBytes = std::min<qsizetype>(bytes.size(), qsizetype(magic.size()));
    if (std::memcmp(bytes.constData(), magic.data(), size_t(magicBytes)) != 0)
        return Check::NotASession;
    if (bytes.size() < 10)
        return Check::Torn;
    const char *in = bytes.constData();
    version = qFromLittleEndian<quint16>(in + 8);
    // A later version may lay out the rest differently: nothing else is read.
    if (version < oldestVersion || version > currentVersion)
        return Check::OtherVersion;
    if (bytes.size() < size)
        return Check::Torn;
    // Only reached with all 36 bytes and a known version, so a wrong checksum means damage, not
    // truncation.
    if (qFromLittleEndian<quint32>(in + 32) != Crc32c::compute(in, 32))
        return Check::Corrupt;
    startedMsUtc = qFromLittleEndian<qint64>(in + 16);
    startedSteadyNs = qFromLittleEndian<qint64>(in + 24);
    return Check::Valid;
}
