/*
 * Compile-time constants for building and recognising archive records; ids, flags and signatures
 * have the width of the field they fill, while record sizes are size_t for position arithmetic.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Record signatures, ids and flags of the ZIP format (PKWARE's application note).
namespace kestovar::zip_utils::zip_format {

// Stored low byte first, so 0x04034b50 stands in the file as 50 4b 03 04.
inline constexpr std::uint32_t local_header_signature = 0x04034b50;
inline constexpr std::uint32_t central_header_signature = 0x02014b50;
inline constexpr std::uint32_t zip64_end_signature = 0x06064b50;
inline constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
inline constexpr std::uint32_t end_of_central_signature = 0x06054b50;

// Fixed parts alone: a local header's extra field starts at 30 plus the length of its name.
inline constexpr size_t local_header_size = 30;
inline constexpr size_t central_header_size = 46;
inline constexpr size_t zip64_end_size = 56;
inline constexpr size_t zip64_locator_size = 20;
inline constexpr size_t end_of_central_size = 22;

inline constexpr std::uint16_t zip64_extra = 0x0001;
inline constexpr std::uint16_t unicode_path_extra = 0x7075;

inline constexpr std::uint16_t flag_encrypted = 1;
inline constexpr std::uint16_t flag_strong_encryption = 1 << 6;
inline constexpr std::uint16_t flag_utf8 = 1 << 11;
inline constexpr std::uint16_t flag_masked_headers = 1 << 13;

inline constexpr std::uint16_t method_stored = 0;
inline constexpr std::uint16_t method_deflate = 8;
inline constexpr std::uint16_t method_bzip2 = 12;
inline constexpr std::uint16_t method_lzma = 14;
inline constexpr std::uint16_t method_zstd = 93;
inline constexpr std::uint16_t method_xz = 95;

inline constexpr std::uint8_t system_unix = 3;
// These maxima double as the mark for "see the Zip64 record", so a value equal to one must move
// there too.
inline constexpr std::uint32_t max32 = 0xffffffff;
inline constexpr std::uint16_t max16 = 0xffff;

}  // namespace kestovar::zip_utils::zip_format
