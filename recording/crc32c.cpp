/*
 * Table-driven CRC-32C. A 256-entry table, built at compile time, holds the CRC of each byte
 * value. compute folds in one byte per step and inverts the running value on entry and on exit, so
 * passing an earlier result continues the same checksum.
 */
#include "recording/crc32c.h"

#include <array>

namespace {

constexpr std::uint32_t polynomial = 0x82F63B78u; // 0x1EDC6F41 reflected

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ polynomial : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> table = makeTable();

} // namespace

std::uint32_t Crc32c::compute(const void *data, std::size_t size, std::uint32_t crc)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}
