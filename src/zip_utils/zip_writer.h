#pragma once

#include "result.h"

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
// all, and Zip64 end records only when the classic limits are passed. After the first
// failure every call fails with it and writes nothing more.
class ZipWriter {
public:
    static constexpr std::uint8_t zip_made_on_unix = 3;

    ZipWriter(int fd, DosTimestamp timestamp);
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
    // The central directory and end records; flushes everything to the file.
    Result<void> finish();

private:
    struct CentralEntry {
        std::string name;
        std::uint16_t method;
        std::uint16_t flags = 0;
        std::uint32_t crc;
        std::uint64_t compressed_size;
        std::uint64_t size;
        std::uint64_t offset;
        std::uint32_t external_attributes;
        std::uint8_t made_on = zip_made_on_unix;
    };

    void add_entry(CentralEntry entry, std::span<const std::uint8_t> data);
    void write_central_entry(const CentralEntry& entry);
    void patch(std::uint64_t at, std::span<const std::uint8_t> bytes);
    void put(std::span<const std::uint8_t> bytes);
    void put16(std::uint16_t value);
    void put32(std::uint32_t value);
    void put64(std::uint64_t value);
    // These two record a failed write in `state_`.
    void flush();
    void write_out(std::span<const std::uint8_t> bytes);

    int fd_;
    DosTimestamp timestamp_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t offset_ = 0;
    std::uint64_t written_back_ = 0;
    std::vector<CentralEntry> entries_;
    Result<void> state_;  // the first failure, which every later call answers
};

}  // namespace kestovar::zip_utils
