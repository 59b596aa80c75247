#pragma once

#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::zip_utils {

// One record of the central directory, with the Zip64 sizes and offset applied.
struct ArchiveEntry {
    std::string stored_name;  // the raw bytes of the name
    // The name of an Info-ZIP Unicode Path extra field that belongs to this stored name.
    std::optional<std::string> unicode_path;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_header_offset = 0;
    std::uint8_t made_on = 0;  // the host system of "version made by"
    std::uint32_t external_attributes = 0;

    bool utf8() const;
    bool is_unix_link() const;
};

struct CentralDirectory {
    std::vector<ArchiveEntry> entries;
    std::uint64_t file_size = 0;
    std::uint64_t directory_offset = 0;  // where the entries' data ends
};

// Reads the end records and the central directory of the archive open on `fd`. Fails,
// saying why, when the file is no ZIP archive, its directory does not parse, its end
// records disagree, or it lists more entries than allowed. Entry data is not looked at here.
Result<CentralDirectory> read_central_directory(int fd);

}  // namespace kestovar::zip_utils
