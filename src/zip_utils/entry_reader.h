#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "result.h"
#include "zip_error.h"

namespace kestovar::zip_utils {

// What a decoder may take: real archives stay well below these.
inline constexpr std::uint64_t lzma_dictionary_limit = std::uint64_t{64} << 20;
inline constexpr std::uint64_t xz_memory_limit = std::uint64_t{80} << 20;
inline constexpr int zstd_window_log_limit = 26;  // 64 MiB

class Decoder;

// Where an entry's compressed bytes lie and what they must give.
struct EntryData {
    std::uint64_t offset = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

// Streams the decompressed bytes of one entry from the archive file, never more than
// the declared size; checks the size and the CRC-32 at the end.
class EntryReader {
public:
    // `head` holds what was read from the local header on; the data starts at `data_in_head`.
    EntryReader(int fd, EntryData data, std::unique_ptr<Decoder> decoder, std::vector<std::uint8_t> head,
                size_t data_in_head);
    ~EntryReader();
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Bytes placed in `buffer` (0 at the end). Fails with ZipError::damaged_entry for bad data or a CRC or size
    // mismatch, or the error of reading the archive (what was read before stays good); with
    // ZipError::over_declared_size for more bytes than the entry declares; with ZipError::over_memory_limit when
    // the decoder would need more memory than allowed.
    Result<size_t> read(std::uint8_t* buffer, size_t size);

private:
    Result<void> refill();
    Failure over_declared_size() const;

    int fd_;
    std::unique_ptr<Decoder> decoder_;
    std::uint64_t declared_size_;
    std::uint32_t declared_crc_;
    std::vector<std::uint8_t> input_;
    std::uint64_t next_offset_ = 0;
    std::uint64_t raw_left_ = 0;
    size_t in_pos_ = 0;
    size_t in_size_ = 0;
    bool finished_ = false;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
};

// LZMA, XZ and Zstandard decoders may take tens of MiB each (up to the limits above);
// the others a few.
bool needs_large_decoder(const ArchiveEntry& entry);

// Opens one entry of the archive on `fd`. Stored, Deflate, bzip2, LZMA, XZ and
// Zstandard entries are read. Fails with ZipError::over_memory_limit for an entry refused
// by a decoder limit, ZipError::encrypted, ZipError::unknown_method, ZipError::damaged_entry
// for a damaged local header or one naming another method than the directory, and
// ZipError::unreadable_entry for a decoder that cannot start.
Result<std::unique_ptr<EntryReader>> open_entry(int fd, const CentralDirectory& directory, const ArchiveEntry& entry);

}  // namespace kestovar::zip_utils
