#pragma once

#include <QByteArray>

#include <cstdint>

// Variable-length integers of the session file's blocks: seven bits a byte, low bits first,
// the top bit set on every byte but the last. Signed values go through zig-zag first, so that
// small differences either way take one byte.
namespace Varint {

inline void append(QByteArray &out, std::uint64_t value)
{
    while (value >= 0x80u) {
        out.append(static_cast<char>((value & 0x7Fu) | 0x80u));
        value >>= 7;
    }
    out.append(static_cast<char>(value));
}

// Two's complement difference, kept unsigned so that wrapping is defined.
inline std::uint64_t zigzag(std::uint64_t difference)
{
    return (difference << 1) ^ (0u - (difference >> 63));
}

inline std::uint64_t unzigzag(std::uint64_t value)
{
    return (value >> 1) ^ (0u - (value & 1u));
}

// A span of steady-clock nanoseconds, kept as whole microseconds where it is one: the reader
// stamps reads to the microsecond, so that a stamp takes a byte or two less. Written as the
// zig-zag microseconds doubled, plus one when nanoseconds are left over, which follow.
inline void appendSpan(QByteArray &out, std::uint64_t nanoseconds)
{
    const auto signedSpan = static_cast<std::int64_t>(nanoseconds);
    const std::int64_t micro = signedSpan / 1000;
    const std::int64_t rest = signedSpan % 1000;
    append(out, (zigzag(static_cast<std::uint64_t>(micro)) << 1) | (rest != 0 ? 1u : 0u));
    if (rest != 0)
        append(out, zigzag(static_cast<std::uint64_t>(rest)));
}

// Reads values from a byte range and remembers whether any read ran past its end or was
// longer than a 64-bit value can be: then every later read gives 0 and ok() is false.
class Cursor
{
public:
    // A null `data` with a size stands for bytes that were not there: nothing can be read.
    Cursor(const char *data, qsizetype size)
        : at(reinterpret_cast<const unsigned char *>(data))
        , end(data ? at + size : at)
        , valid(data || size == 0)
    {
    }

    std::uint64_t next()
    {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at == end) {
                valid = false;
                return 0;
            }
            const unsigned char byte = *at++;
            value |= std::uint64_t(byte & 0x7Fu) << shift;
            if ((byte & 0x80u) == 0)
                return value;
        }
        valid = false;
        return 0;
    }

    // A span written by appendSpan().
    std::uint64_t nextSpan()
    {
        const std::uint64_t head = next();
        const std::uint64_t micro = unzigzag(head >> 1);
        const std::uint64_t rest = (head & 1u) != 0 ? unzigzag(next()) : 0;
        return micro * 1000u + rest;
    }

    // `size` raw bytes, or null (and not ok) when fewer are left.
    const char *take(std::uint64_t size)
    {
        if (!valid || size > std::uint64_t(end - at)) {
            valid = false;
            return nullptr;
        }
        const auto *taken = reinterpret_cast<const char *>(at);
        at += size;
        return taken;
    }

    bool ok() const { return valid; }
    bool atEnd() const { return at == end; }

private:
    const unsigned char *at;
    const unsigned char *end;
    bool valid;
};

} // namespace Varint
