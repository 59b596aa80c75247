#include "zip_writer.h"

#include "entry_names.h"
#include "file_io.h"
#include "text.h"
#include "zip_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

namespace kestovar::zip_utils {
namespace {

using namespace zip_format;

constexpr std::uint16_t version_zip64 = 45;
constexpr std::uint16_t made_on_unix = system_unix << 8;
// Flags a copied entry keeps: how it was compressed and whether it is encrypted, so that
// readers treat it as they would have in its own archive.
constexpr std::uint16_t copied_flags = flag_encrypted | 0x6 | flag_strong_encryption | flag_masked_headers;
constexpr std::uint32_t file_attributes = 0100644u << 16;
constexpr std::uint32_t folder_attributes = (040755u << 16) | 0x10;  // with the MS-DOS folder bit
constexpr size_t flush_at = 4 << 20;
constexpr std::uint64_t write_back_every = 16 << 20;

bool is_plain_ascii(const std::string& text) {
    for (const unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::uint16_t name_flags(const std::string& name) {
    return !is_plain_ascii(name) && kestovar::helpers::is_valid_utf8(name) ? flag_utf8 : 0;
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
    buffer_.reserve(flush_at + (1 << 16));
}

Result<void> ZipWriter::add_folder(const std::string& name) {
    add_entry({.name = name + "/",
               .method = method_stored,
               .crc = 0,
               .compressed_size = 0,
               .size = 0,
               .offset = 0,
               .external_attributes = folder_attributes},
              {});
    return state_;
}

Result<void> ZipWriter::add_file(const std::string& name, std::uint32_t crc, std::uint64_t size,
                                 std::span<const std::uint8_t> deflated) {
    if (auto begun = begin_file(name); !begun.ok()) return begun;
    if (auto appended = append(deflated); !appended.ok()) return appended;
    return end_file(crc, size);
}

Result<void> ZipWriter::begin_file(const std::string& name) {
    add_entry({.name = name,
               .method = method_deflate,
               .crc = 0,
               .compressed_size = 0,
               .size = 0,
               .offset = 0,
               .external_attributes = file_attributes},
              {});
    return state_;
}

Result<void> ZipWriter::append(std::span<const std::uint8_t> deflated) {
    if (!state_.ok()) return state_;
    entries_.back().compressed_size += deflated.size();
    if (deflated.size() < flush_at) {
        put(deflated);
        if (buffer_.size() >= flush_at) flush();
        return state_;
    }
    // Large data goes straight to the file rather than through the buffer.
    flush();
    if (state_.ok()) write_out(deflated);
    return state_;
}

Result<void> ZipWriter::end_file(std::uint32_t crc, std::uint64_t size) {
    if (!state_.ok()) return state_;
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
    const std::uint64_t sizes_at = entry.offset + local_header_size + entry.name.size() + 4;
    patch(entry.offset + 14, crc_field);
    if (state_.ok()) patch(sizes_at, sizes_field);
    return state_;
}

Result<void> ZipWriter::begin_copy(const std::string& name, const CopiedRecord& record) {
    add_entry({.name = name,
               .method = record.method,
               .flags = static_cast<std::uint16_t>(record.flags & copied_flags),
               .crc = 0,
               .compressed_size = 0,
               .size = 0,
               .offset = 0,
               .external_attributes = record.external_attributes,
               .made_on = record.made_on},
              {});
    return state_;
}

void ZipWriter::add_entry(CentralEntry entry, std::span<const std::uint8_t> data) {
    if (!state_.ok()) return;
    entry.offset = offset_ + buffer_.size();
    put32(local_header_signature);
    put16(version_zip64);
    put16(name_flags(entry.name) | entry.flags);
    put16(entry.method);
    put16(timestamp_.time);
    put16(timestamp_.date);
    put32(entry.crc);
    put32(max32);  // both sizes live in the Zip64 field
    put32(max32);
    put16(static_cast<std::uint16_t>(entry.name.size()));
    put16(20);
    put({reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    put16(zip64_extra);
    put16(16);
    put64(entry.size);
    put64(entry.compressed_size);
    entries_.push_back(std::move(entry));
    put(data);
    if (buffer_.size() >= flush_at) flush();
}

void ZipWriter::patch(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at >= offset_) {
        std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(at - offset_));
        return;
    }
    // Already in the file (a header is never split by a flush, which only follows whole records).
    if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size()))
        state_ = Failure{helpers::errno_text(errno)};
}

void ZipWriter::write_central_entry(const CentralEntry& entry) {
    const bool big_size = entry.size >= max32;
    const bool big_compressed = entry.compressed_size >= max32;
    const bool big_offset = entry.offset >= max32;
    const std::uint16_t extra_size = static_cast<std::uint16_t>(8 * (big_size + big_compressed + big_offset));
    put32(central_header_signature);
    put16(static_cast<std::uint16_t>((entry.made_on << 8) | version_zip64));
    put16(version_zip64);
    put16(name_flags(entry.name) | entry.flags);
    put16(entry.method);
    put16(timestamp_.time);
    put16(timestamp_.date);
    put32(entry.crc);
    put32(big_compressed ? max32 : static_cast<std::uint32_t>(entry.compressed_size));
    put32(big_size ? max32 : static_cast<std::uint32_t>(entry.size));
    put16(static_cast<std::uint16_t>(entry.name.size()));
    put16(extra_size == 0 ? 0 : static_cast<std::uint16_t>(extra_size + 4));
    put16(0);  // comment
    put16(0);  // disk
    put16(0);  // internal attributes
    put32(entry.external_attributes);
    put32(big_offset ? max32 : static_cast<std::uint32_t>(entry.offset));
    put({reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    if (extra_size == 0) return;
    put16(zip64_extra);
    put16(extra_size);
    if (big_size) put64(entry.size);
    if (big_compressed) put64(entry.compressed_size);
    if (big_offset) put64(entry.offset);
}

Result<void> ZipWriter::finish() {
    if (!state_.ok()) return state_;
    const std::uint64_t central_start = offset_ + buffer_.size();
    for (const auto& entry : entries_) {
        write_central_entry(entry);
        if (buffer_.size() >= flush_at) flush();
        if (!state_.ok()) return state_;
    }
    const std::uint64_t central_end = offset_ + buffer_.size();
    const std::uint64_t central_size = central_end - central_start;
    const std::uint64_t count = entries_.size();
    const bool zip64 = count >= max16 || central_start >= max32 || central_size >= max32;
    if (zip64) {
        put32(zip64_end_signature);
        put64(44);
        put16(made_on_unix | version_zip64);
        put16(version_zip64);
        put32(0);
        put32(0);
        put64(count);
        put64(count);
        put64(central_size);
        put64(central_start);
        put32(zip64_locator_signature);
        put32(0);
        put64(central_end);
        put32(1);
    }
    put32(end_of_central_signature);
    put16(0);
    put16(0);
    put16(count >= max16 ? max16 : static_cast<std::uint16_t>(count));
    put16(count >= max16 ? max16 : static_cast<std::uint16_t>(count));
    put32(central_size >= max32 ? max32 : static_cast<std::uint32_t>(central_size));
    put32(central_start >= max32 ? max32 : static_cast<std::uint32_t>(central_start));
    put16(0);
    flush();
    return state_;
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

void ZipWriter::flush() {
    write_out(buffer_);
    if (state_.ok()) buffer_.clear();
}

void ZipWriter::write_out(std::span<const std::uint8_t> bytes) {
    if (auto written = helpers::write_all(fd_, bytes.data(), bytes.size()); !written.ok()) {
        state_ = std::move(written).failure();
        return;
    }
    offset_ += bytes.size();
    // Start writing back as we go, so that the final sync waits for the tail alone.
    if (offset_ - written_back_ >= write_back_every) {
        (void)::sync_file_range(fd_, static_cast<off_t>(written_back_), static_cast<off_t>(offset_ - written_back_),
                                SYNC_FILE_RANGE_WRITE);
        written_back_ = offset_;
    }
}

}  // namespace kestovar::zip_utils
