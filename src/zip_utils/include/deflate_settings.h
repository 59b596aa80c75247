#pragma once

#include <cstddef>

namespace kestovar::zip_utils {

// How the packaging archive compresses its entries, and on how many threads.
struct DeflateSettings {
    int level = 6;
    unsigned threads = 0;  // 0: every core the process may use
    // Bytes of file content read ahead of the writer at most.
    std::size_t read_ahead_bytes = std::size_t{64} << 20;
    // Files larger than this are read and compressed in pieces of `piece_bytes`, on
    // all workers at once, so that no file is held whole.
    std::size_t whole_file_limit = std::size_t{4} << 20;
    std::size_t piece_bytes = std::size_t{1} << 20;
    // Smaller files pass to the workers in batches of consecutive entries, up to this many
    // entries or until the batch holds this many bytes.
    std::size_t batch_entries = 64;
    std::size_t batch_bytes = std::size_t{1} << 20;
};

}  // namespace kestovar::zip_utils
