#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32C (Castagnoli polynomial, reflected, as iSCSI and ext4 use it). Guards the session
// file's header and blocks: a torn or damaged block is told apart from a whole one.
namespace Crc32c {

// The checksum of `size` bytes; pass an earlier result as `crc` to continue over more bytes.
std::uint32_t compute(const void *data, std::size_t size, std::uint32_t crc = 0);

} // namespace Crc32c
