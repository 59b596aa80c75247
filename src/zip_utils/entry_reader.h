#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace app::zip_utils {

// Streams the decompressed bytes of one archive entry. libzip decodes what it can;
// LZMA, XZ and Zstandard entries are read raw and decoded here, with the CRC-32 and
// size checked at the end as libzip does for its own methods.
class EntryReader {
public:
    virtual ~EntryReader() = default;
    // Bytes read into `buffer` (0 at the end), or nothing with `error` set.
    virtual std::optional<size_t> read(std::uint8_t* buffer, size_t size, std::string& error) = 0;
};

// Opens entry `index`, or answers nullptr when it cannot be opened (damaged header,
// encrypted, a method neither libzip nor this module decodes).
std::unique_ptr<EntryReader> open_entry(zip_t* archive, zip_uint64_t index);

}  // namespace app::zip_utils
