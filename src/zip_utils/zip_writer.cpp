#include "zip_writer.h"

#include "entry_names.h"
#include "text.h"
#include "zip_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace app::zip_utils {
namespace {

using namespace zip_format;

constexpr std::uint16_t VERSION_ZIP64 = 45;
constexpr std::uint16_t MADE_ON_UNIX = SYSTEM_UNIX << 8;
constexpr std::uint32_t FILE_ATTRIBUTES = 0100644u << 16;
constexpr std::uint32_t FOLDER_ATTRIBUTES = (040755u << 16) | 0x10;  // with the MS-DOS folder bit
constexpr size_t FLUSH_AT = 4 << 20;
constexpr std::uint64_t WRITE_BACK_EVERY = 16 << 20;

bool is_plain_ascii(const std::string& text) {
    for (const unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::uint16_t name_flags(const std::string& name) {
    return !is_plain_ascii(name) && kestovar::helpers::is_valid_utf8(name) ? FLAG_UTF8 : 0;
}

}  // namespace

DosTimestamp dos_timestamp(std::chrono::system_clock::time_point instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) return {};
    const int year = utc.tm_year + 1900;
    if (year < 1980 || year > 2107) return {};
    return {.time = static_cast<std::uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
            .date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday)};
}

ZipWriter::ZipWriter(int fd, DosTimestamp timestamp) : fd_(fd), timestamp_(timestamp) {
    buffer_.reserve(FLUSH_AT + (1 << 16));
}

bool ZipWriter::add_folder(const std::string& name) {
    return add_entry({.name = name + "/",
                      .method = METHOD_STORED,
                      .crc = 0,
                      .compressed_size = 0,
                      .size = 0,
                      .offset = 0,
                      .external_attributes = FOLDER_ATTRIBUTES},
                     {});
}

bool ZipWriter::add_file(const std::string& name, std::uint32_t crc, std::uint64_t size,
                         std::span<const std::uint8_t> deflated) {
    return begin_file(name) && append(deflated) && end_file(crc, size);
}

bool ZipWriter::begin_file(const std::string& name) {
    return add_entry({.name = name,
                      .method = METHOD_DEFLATE,
                      .crc = 0,
                      .compressed_size = 0,
                      .size = 0,
                      .offset = 0,
                      .external_attributes = FILE_ATTRIBUTES},
                     {});
}

bool ZipWriter::append(std::span<const std::uint8_t> deflated) {
    if (!error_.empty()) return false;
    entries_.back().compressed_size += deflated.size();
    if (deflated.size() < FLUSH_AT) {
        put(deflated);
        return buffer_.size() < FLUSH_AT || flush();
    }
    // Large data goes straight to the file rather than through the buffer.
    return flush() && write_out(deflated);
}

bool ZipWriter::end_file(std::uint32_t crc, std::uint64_t size) {
    if (!error_.empty()) return false;
    CentralEntry& entry = entries_.back();
    entry.crc = crc;
    entry.size = size;
    // The local header went out before its data: its CRC and Zip64 sizes are filled in now.
    std::array<std::uint8_t, 4> crc_field{};
    std::array<std::uint8_t, 16> sizes_field{};
    for (size_t i = 0; i < 4; ++i) crc_field[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    for (size_t i = 0; i < 8; ++i) {
        sizes_field[i] = static_cast<std::uint8_t>(size >> (8 * i));
        sizes_field[8 + i] = static_cast<std::uint8_t>(entry.compressed_size >> (8 * i));
    }
    const std::uint64_t sizes_at = entry.offset + LOCAL_HEADER_SIZE + entry.name.size() + 4;
    return patch(entry.offset + 14, crc_field) && patch(sizes_at, sizes_field);
}

bool ZipWriter::add_entry(CentralEntry entry, std::span<const std::uint8_t> data) {
    if (!error_.empty()) return false;
    entry.offset = offset_ + buffer_.size();
    put32(LOCAL_HEADER);
    put16(VERSION_ZIP64);
    put16(name_flags(entry.name));
    put16(entry.method);
    put16(timestamp_.time);
    put16(timestamp_.date);
    put32(entry.crc);
    put32(MAX32);  // both sizes live in the Zip64 field
    put32(MAX32);
    put16(static_cast<std::uint16_t>(entry.name.size()));
    put16(20);
    put({reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    put16(ZIP64_EXTRA);
    put16(16);
    put64(entry.size);
    put64(entry.compressed_size);
    entries_.push_back(std::move(entry));
    put(data);
    return buffer_.size() < FLUSH_AT || flush();
}

bool ZipWriter::patch(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at >= offset_) {
        std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(at - offset_));
        return true;
    }
    // Already in the file (a header is never split by a flush, which only follows whole records).
    if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size())) {
        return true;
    }
    error_ = std::error_code(errno, std::generic_category()).message();
    return false;
}

void ZipWriter::write_central_entry(const CentralEntry& entry) {
    const bool big_size = entry.size >= MAX32;
    const bool big_compressed = entry.compressed_size >= MAX32;
    const bool big_offset = entry.offset >= MAX32;
    const std::uint16_t extra_size = static_cast<std::uint16_t>(8 * (big_size + big_compressed + big_offset));
    put32(CENTRAL_HEADER);
    put16(MADE_ON_UNIX | VERSION_ZIP64);
    put16(VERSION_ZIP64);
    put16(name_flags(entry.name));
    put16(entry.method);
    put16(timestamp_.time);
    put16(timestamp_.date);
    put32(entry.crc);
    put32(big_compressed ? MAX32 : static_cast<std::uint32_t>(entry.compressed_size));
    put32(big_size ? MAX32 : static_cast<std::uint32_t>(entry.size));
    put16(static_cast<std::uint16_t>(entry.name.size()));
    put16(extra_size == 0 ? 0 : static_cast<std::uint16_t>(extra_size + 4));
    put16(0);  // comment
    put16(0);  // disk
    put16(0);  // internal attributes
    put32(entry.external_attributes);
    put32(big_offset ? MAX32 : static_cast<std::uint32_t>(entry.offset));
    put({reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    if (extra_size == 0) return;
    put16(ZIP64_EXTRA);
    put16(extra_size);
    if (big_size) put64(entry.size);
    if (big_compressed) put64(entry.compressed_size);
    if (big_offset) put64(entry.offset);
}

bool ZipWriter::finish() {
    if (!error_.empty()) return false;
    const std::uint64_t central_start = offset_ + buffer_.size();
    for (const auto& entry : entries_) {
        write_central_entry(entry);
        if (buffer_.size() >= FLUSH_AT && !flush()) return false;
    }
    const std::uint64_t central_end = offset_ + buffer_.size();
    const std::uint64_t central_size = central_end - central_start;
    const std::uint64_t count = entries_.size();
    const bool zip64 = count >= MAX16 || central_start >= MAX32 || central_size >= MAX32;
    if (zip64) {
        put32(ZIP64_END);
        put64(44);
        put16(MADE_ON_UNIX | VERSION_ZIP64);
        put16(VERSION_ZIP64);
        put32(0);
        put32(0);
        put64(count);
        put64(count);
        put64(central_size);
        put64(central_start);
        put32(ZIP64_LOCATOR);
        put32(0);
        put64(central_end);
        put32(1);
    }
    put32(END_OF_CENTRAL);
    put16(0);
    put16(0);
    put16(count >= MAX16 ? MAX16 : static_cast<std::uint16_t>(count));
    put16(count >= MAX16 ? MAX16 : static_cast<std::uint16_t>(count));
    put32(central_size >= MAX32 ? MAX32 : static_cast<std::uint32_t>(central_size));
    put32(central_start >= MAX32 ? MAX32 : static_cast<std::uint32_t>(central_start));
    put16(0);
    return flush();
}

void ZipWriter::put(std::span<const std::uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }

void ZipWriter::put16(std::uint16_t value) {
    buffer_.push_back(static_cast<std::uint8_t>(value));
    buffer_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ZipWriter::put32(std::uint32_t value) {
    put16(static_cast<std::uint16_t>(value));
    put16(static_cast<std::uint16_t>(value >> 16));
}

void ZipWriter::put64(std::uint64_t value) {
    put32(static_cast<std::uint32_t>(value));
    put32(static_cast<std::uint32_t>(value >> 32));
}

bool ZipWriter::flush() {
    if (!write_out(buffer_)) return false;
    buffer_.clear();
    return true;
}

bool ZipWriter::write_out(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd_, data, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            error_ = std::error_code(errno, std::generic_category()).message();
            return false;
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
    offset_ += bytes.size();
    // Start writing back as we go, so that the final sync waits for the tail alone.
    if (offset_ - written_back_ >= WRITE_BACK_EVERY) {
        (void)::sync_file_range(fd_, static_cast<off_t>(written_back_), static_cast<off_t>(offset_ - written_back_),
                                SYNC_FILE_RANGE_WRITE);
        written_back_ = offset_;
    }
    return true;
}

}  // namespace app::zip_utils
