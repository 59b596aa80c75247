#pragma once

#include <cstddef>
#include <cstdint>

// Record signatures, ids and flags of the ZIP format (PKWARE's application note).
namespace app::zip_utils::zip_format {

inline constexpr std::uint32_t LOCAL_HEADER = 0x04034b50;
inline constexpr std::uint32_t CENTRAL_HEADER = 0x02014b50;
inline constexpr std::uint32_t ZIP64_END = 0x06064b50;
inline constexpr std::uint32_t ZIP64_LOCATOR = 0x07064b50;
inline constexpr std::uint32_t END_OF_CENTRAL = 0x06054b50;

inline constexpr size_t LOCAL_HEADER_SIZE = 30;
inline constexpr size_t CENTRAL_HEADER_SIZE = 46;
inline constexpr size_t ZIP64_END_SIZE = 56;
inline constexpr size_t ZIP64_LOCATOR_SIZE = 20;
inline constexpr size_t END_OF_CENTRAL_SIZE = 22;

inline constexpr std::uint16_t ZIP64_EXTRA = 0x0001;
inline constexpr std::uint16_t UNICODE_PATH_EXTRA = 0x7075;

inline constexpr std::uint16_t FLAG_ENCRYPTED = 1;
inline constexpr std::uint16_t FLAG_STRONG_ENCRYPTION = 1 << 6;
inline constexpr std::uint16_t FLAG_UTF8 = 1 << 11;
inline constexpr std::uint16_t FLAG_MASKED_HEADERS = 1 << 13;

inline constexpr std::uint16_t METHOD_STORED = 0;
inline constexpr std::uint16_t METHOD_DEFLATE = 8;
inline constexpr std::uint16_t METHOD_BZIP2 = 12;
inline constexpr std::uint16_t METHOD_LZMA = 14;
inline constexpr std::uint16_t METHOD_ZSTD = 93;
inline constexpr std::uint16_t METHOD_XZ = 95;

inline constexpr std::uint8_t SYSTEM_UNIX = 3;
inline constexpr std::uint32_t MAX32 = 0xffffffff;
inline constexpr std::uint16_t MAX16 = 0xffff;

}  // namespace app::zip_utils::zip_format
