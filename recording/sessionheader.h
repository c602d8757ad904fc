#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// The fixed start of a session file (little-endian):
//   0  magic, 8 bytes: 89 'T' 'V' 'L' 0D 0A 1A 0A (a text-mode copy or a transfer that
//      drops the top bit changes it)
//   8  format version, 16 bits
//  10  zero, 16 bits
//  12  zero, 32 bits
//  16  when recording started, milliseconds since 1970 UTC, 64 bits signed
//  24  the steady clock at that moment, nanoseconds, 64 bits signed: relates the blocks'
//      arrival stamps to the date
//  32  CRC-32C of bytes 0 to 31
struct SessionHeader
{
    static constexpr std::array<char, 8> magic{'\x89', 'T', 'V', 'L', '\r', '\n', '\x1A', '\n'};
    // Version 2 adds the index block and keeps arrival steps in microseconds where it can;
    // version 1 files are read as they are.
    static constexpr quint16 currentVersion = 2;
    static constexpr quint16 oldestVersion = 1;
    static constexpr qsizetype size = 36;

    enum class Check {
        Valid,
        Torn,         // shorter than a header, but what is there is its beginning
        NotASession,  // no magic
        OtherVersion, // the magic, but a version this program does not read
        Corrupt,      // a version this program reads, with a wrong checksum
    };

    quint16 version = currentVersion;
    qint64 startedMsUtc = 0;
    qint64 startedSteadyNs = 0;

    QByteArray encode() const;
    // Reads `bytes` (at most `size` of them are looked at) into this header; `version` is set
    // whenever the magic is there.
    Check decode(const QByteArray &bytes);
};
