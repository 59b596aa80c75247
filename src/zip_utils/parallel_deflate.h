#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "zip_folders.h"
#include "zip_writer.h"

namespace app::zip_utils {

struct DeflateSettings {
    int level = 6;
    unsigned threads = 0;  // 0: every core
    // Bytes of file content read ahead of the writer at most; one larger file still runs alone.
    std::size_t read_ahead_bytes = std::size_t{128} << 20;
};

// Reads and Deflate-compresses the files of `plan` on worker threads while the
// calling thread writes the entries to `writer` strictly in plan order. Answers the
// first error, after which nothing more is written.
std::optional<std::string> write_entries(const std::vector<PlannedEntry>& plan, ZipWriter& writer,
                                         const DeflateSettings& settings);

}  // namespace app::zip_utils
