#pragma once

#include "background_output.h"
#include "result.h"
#include "zip_format.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestovar::zip_utils {

// MS-DOS date and time (two-second steps) of a UTC instant; outside 1980 to 2107 it is
// 1980-01-01 00:00:00.
struct DosTimestamp {
    std::uint16_t time = 0;
    std::uint16_t date = (1 << 5) | 1;
};
DosTimestamp dos_timestamp(std::chrono::system_clock::time_point instant);

// What an entry copied from another archive keeps of its record there.
struct CopiedRecord {
    std::uint16_t method = 0;
    std::uint16_t flags = 0;  // besides the UTF-8 flag, which follows the name
    std::uint8_t made_on = 0;
    std::uint32_t external_attributes = 0;
};

// Writes a ZIP archive to a file descriptor from its current first byte: Unix-made
// entries, each local header carrying the Zip64 sizes field, one modification time for
// all, and Zip64 end records only when the classic limits are passed. The writing itself
// runs behind the calls, so a failure to write may be answered by a later call; after the
// first failure every call fails with it and nothing more is written.
class ZipWriter {
public:
    ZipWriter(int fd, DosTimestamp timestamp, Syncing syncing = Syncing::by_caller);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // A stored folder entry, mode 40755; the final "/" is appended here.
    Result<void> add_folder(const std::string& name);
    // A Deflate entry, mode 100644, with its already compressed data.
    Result<void> add_file(const std::string& name, std::uint32_t crc, std::uint64_t size,
                          std::span<const std::uint8_t> deflated);
    // The same in steps, for data compressed in pieces: the header, the pieces in
    // order, then the CRC and size of the whole, which are filled into the header.
    Result<void> begin_file(const std::string& name);
    Result<void> append(std::span<const std::uint8_t> deflated);
    Result<void> end_file(std::uint32_t crc, std::uint64_t size);
    // An entry whose compressed data is copied from another archive as it stands: then
    // append() its data and end_file() it.
    Result<void> begin_copy(const std::string& name, const CopiedRecord& record);
    // The central directory and end records; returns once everything is in the file.
    Result<void> finish();

private:
    struct CentralEntry {
        std::string name;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        std::uint32_t crc = 0;
        std::uint64_t compressed_size = 0;
        std::uint64_t size = 0;
        std::uint64_t offset = 0;
        std::uint32_t external_attributes = 0;
        std::uint8_t made_on = zip_format::system_unix;
    };

    void begin_entry(CentralEntry entry);
    // The entry is complete: its record joins the central directory.
    void end_entry();
    void patch(std::uint64_t at, std::span<const std::uint8_t> bytes);
    // Hands the buffer to the output when it is full; records a failed write in `state_`.
    void flush_when_full();
    void flush();

    DosTimestamp timestamp_;
    BackgroundOutput output_;
    std::vector<std::uint8_t> buffer_;  // what follows the bytes handed to the output
    std::uint64_t offset_ = 0;          // the bytes handed to the output
    CentralEntry entry_{};              // the entry being written
    std::vector<std::uint8_t> central_directory_;
    std::uint64_t entry_count_ = 0;
    Result<void> state_;  // the first failure, which every later call answers
};

}  // namespace kestovar::zip_utils
