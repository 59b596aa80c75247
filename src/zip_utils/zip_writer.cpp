/*
 * Builds an archive in a memory buffer and hands it to a background output in blocks of about 1
 * MiB. An entry runs from begin_entry, which writes the local header, through append for its data
 * to end_entry, which adds its record to a central directory held back until finish. Positions are
 * offset_ plus the buffer's size, so offset_ must grow by exactly the bytes handed over. entry_
 * holds one entry, so it must be ended before the next begins. The first failure stays in state_
 * and stops later calls.
 */
#include "zip_writer.h"

#include "text.h"
#include "zip_error.h"
#include "zip_format.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <utility>

namespace kestovar::zip_utils {
namespace {

using namespace zip_format;

// Stands for 4.5, the format version that brought Zip64; readers need it because the local headers
// written here carry a Zip64 field.
constexpr std::uint16_t version_zip64 = 45;
// "Version made by": the system the entry's attributes belong to, then the format version.
constexpr std::uint16_t version_made_by(std::uint8_t system) {
    // For Unix (3) this gives 3 << 8 | 45 = 0x032d.
    return static_cast<std::uint16_t>((system << 8) | version_zip64);
}
// Flags a copied entry keeps: how it was compressed and whether it is encrypted, so that
// readers treat it as they would have in its own archive.
constexpr std::uint16_t copied_flags = flag_encrypted | 0x6 | flag_strong_encryption | flag_masked_headers;
// The upper 16 bits hold the Unix mode: a regular file with mode 0644 gives 0x81a40000.
constexpr std::uint32_t file_attributes = 0100644u << 16;
constexpr std::uint32_t folder_attributes = (040755u << 16) | 0x10;  // with the MS-DOS folder bit
// Blocks this size keep the memory handed to the output small and each block soon on its way to the disk.
constexpr size_t flush_at = 1 << 20;

bool is_plain_ascii(const std::string& text) {
    // The bytes are taken as unsigned because plain char may be signed, and a negative byte would
    // never reach 0x80.
    for (const unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// A name that is neither ASCII nor valid UTF-8 is stored as it is without the flag, as the flag
// would promise readers an encoding it lacks.
std::uint16_t name_flags(const std::string& name) {
    return !is_plain_ascii(name) && kestovar::helpers::is_valid_utf8(name) ? flag_utf8 : 0;
}

void put(std::vector<std::uint8_t>& to, std::span<const std::uint8_t> bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12. put32 and put64 keep this
// order by writing their low half first.
void put16(std::vector<std::uint8_t>& to, std::uint16_t value) {
    to.push_back(static_cast<std::uint8_t>(value));
    to.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& to, std::uint32_t value) {
    put16(to, static_cast<std::uint16_t>(value));
    put16(to, static_cast<std::uint16_t>(value >> 16));
}

void put64(std::vector<std::uint8_t>& to, std::uint64_t value) {
    put32(to, static_cast<std::uint32_t>(value));
    put32(to, static_cast<std::uint32_t>(value >> 32));
}

}  // namespace

DosTimestamp dos_timestamp(std::chrono::system_clock::time_point instant) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm utc{};
    if (gmtime_r(&seconds, &utc) == nullptr) return {};
    // tm_year counts from 1900 and tm_mon, below, from 0, hence the added 1900 and 1.
    const int year = utc.tm_year + 1900;
    // The year has seven bits, 0 to 127 counted from 1980.
    if (year < 1980 || year > 2107) return {};
    // 14:30:42 gives 14 << 11 | 30 << 5 | 21 = 0x73d5; an odd second is rounded down.
    return {.time = static_cast<std::uint16_t>((utc.tm_hour << 11) | (utc.tm_min << 5) | (utc.tm_sec / 2)),
            .date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((utc.tm_mon + 1) << 5) | utc.tm_mday)};
}

ZipWriter::ZipWriter(int fd, DosTimestamp timestamp, Syncing syncing) : timestamp_(timestamp), output_(fd, syncing) {
    // A block passes flush_at before it is handed on; the extra 64 KiB take a header or a modest
    // piece without reallocating.
    buffer_.reserve(flush_at + (1 << 16));
}

Result<void> ZipWriter::add_folder(const std::string& name) {
    begin_entry({.name = name + "/", .method = method_stored, .external_attributes = folder_attributes});
    // When the name is too long, entry_ still holds the previous entry, and ending it again would
    // list that entry twice.
    if (state_.ok()) end_entry();
    return state_;
}

Result<void> ZipWriter::add_file(const std::string& name, std::uint32_t crc, std::uint64_t size,
                                 std::span<const std::uint8_t> deflated) {
    if (auto begun = begin_file(name); !begun.ok()) return begun;
    if (auto appended = append(deflated); !appended.ok()) return appended;
    return end_file(crc, size);
}

Result<void> ZipWriter::begin_file(const std::string& name) {
    begin_entry({.name = name, .method = method_deflate, .external_attributes = file_attributes});
    return state_;
}

Result<void> ZipWriter::append(std::span<const std::uint8_t> deflated) {
    if (!state_.ok()) return state_;
    // The compressed size is counted from the pieces themselves, so callers do not supply it to
    // end_file.
    entry_.compressed_size += deflated.size();
    put(buffer_, deflated);
    flush_when_full();
    return state_;
}

Result<void> ZipWriter::end_file(std::uint32_t crc, std::uint64_t size) {
    if (!state_.ok()) return state_;
    // These go into the central record that end_entry writes; the local header is patched
    // separately below.
    entry_.crc = crc;
    entry_.size = size;
    // The local header went out before its data: its CRC and Zip64 sizes are filled in now.
    std::array<std::uint8_t, 4> crc_field{};
    std::array<std::uint8_t, 16> sizes_field{};
    for (size_t i = 0; i < 4; ++i) crc_field[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    // The Zip64 field holds the uncompressed size first, then the compressed one, 8 bytes apiece.
    for (size_t i = 0; i < 8; ++i) {
        sizes_field[i] = static_cast<std::uint8_t>(size >> (8 * i));
        sizes_field[8 + i] = static_cast<std::uint8_t>(entry_.compressed_size >> (8 * i));
    }
    // The 4 skips the extra field's id and length. For "a.txt" at offset 0 the sizes are at 30 + 5
    // + 4 = 39, and the CRC at 14, after the signature and five 16-bit fields.
    const std::uint64_t sizes_at = entry_.offset + local_header_size + entry_.name.size() + 4;
    patch(entry_.offset + 14, crc_field);
    patch(sizes_at, sizes_field);
    end_entry();
    return state_;
}

// The old record's UTF-8 bit is masked out, since name_flags decides it from the new name. The
// entry gets this writer's timestamp, and made_on is kept because it tells how to read the
// attributes.
Result<void> ZipWriter::begin_copy(const std::string& name, const CopiedRecord& record) {
    begin_entry({.name = name,
                 .method = record.method,
                 .flags = static_cast<std::uint16_t>(record.flags & copied_flags),
                 .external_attributes = record.external_attributes,
                 .made_on = record.made_on});
    return state_;
}

void ZipWriter::begin_entry(CentralEntry entry) {
    if (!state_.ok()) return;
    // The records give a name's length in 16 bits; a longer one would corrupt every record after it.
    if (entry.name.size() > 0xffff) {
        // Cutting at 80 bytes can split a UTF-8 character, so the piece is made valid before it
        // enters the message.
        state_ = Failure{"the name of " + kestovar::helpers::to_valid_utf8(entry.name.substr(0, 80)) +
                             "… is longer than an archive entry's name can be (" + std::to_string(entry.name.size()) +
                             " bytes, at most 65535)",
                         ZipError::name_too_long};
        return;
    }
    // Taken before the header is appended, so that it points at the signature.
    entry.offset = offset_ + buffer_.size();
    put32(buffer_, local_header_signature);
    put16(buffer_, version_zip64);
    put16(buffer_, name_flags(entry.name) | entry.flags);
    put16(buffer_, entry.method);
    put16(buffer_, timestamp_.time);
    put16(buffer_, timestamp_.date);
    put32(buffer_, entry.crc);
    put32(buffer_, max32);  // both sizes live in the Zip64 field
    put32(buffer_, max32);
    put16(buffer_, static_cast<std::uint16_t>(entry.name.size()));
    // Length of the extra field: 2 bytes of id, 2 of length and two 8-byte sizes.
    put16(buffer_, 20);
    put(buffer_, {reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    put16(buffer_, zip64_extra);
    put16(buffer_, 16);
    put64(buffer_, entry.size);
    put64(buffer_, entry.compressed_size);
    entry_ = std::move(entry);
    flush_when_full();
}

void ZipWriter::end_entry() {
    const CentralEntry& entry = entry_;
    // The comparison is >= because max32 itself marks a moved value and cannot stand for a real
    // size.
    const bool big_size = entry.size >= max32;
    const bool big_compressed = entry.compressed_size >= max32;
    const bool big_offset = entry.offset >= max32;
    // Only values that do not fit are moved: an offset past the limit alone gives 8, and 12 with
    // the id and length.
    const std::uint16_t extra_size = static_cast<std::uint16_t>(8 * (big_size + big_compressed + big_offset));
    std::vector<std::uint8_t>& to = central_directory_;
    put32(to, central_header_signature);
    put16(to, version_made_by(entry.made_on));
    put16(to, version_zip64);
    put16(to, name_flags(entry.name) | entry.flags);
    put16(to, entry.method);
    put16(to, timestamp_.time);
    put16(to, timestamp_.date);
    put32(to, entry.crc);
    put32(to, big_compressed ? max32 : static_cast<std::uint32_t>(entry.compressed_size));
    put32(to, big_size ? max32 : static_cast<std::uint32_t>(entry.size));
    put16(to, static_cast<std::uint16_t>(entry.name.size()));
    put16(to, extra_size == 0 ? 0 : static_cast<std::uint16_t>(extra_size + 4));
    put16(to, 0);  // comment
    put16(to, 0);  // disk
    put16(to, 0);  // internal attributes
    put32(to, entry.external_attributes);
    put32(to, big_offset ? max32 : static_cast<std::uint32_t>(entry.offset));
    put(to, {reinterpret_cast<const std::uint8_t*>(entry.name.data()), entry.name.size()});
    ++entry_count_;
    if (extra_size == 0) return;
    put16(to, zip64_extra);
    put16(to, extra_size);
    // Readers match these values to the fields set to max32 by position, so the order must stay:
    // size, compressed size, offset.
    if (big_size) put64(to, entry.size);
    if (big_compressed) put64(to, entry.compressed_size);
    if (big_offset) put64(to, entry.offset);
}

// `at` counts from the archive's first byte; bytes still in the buffer are changed there, at `at -
// offset_`.
void ZipWriter::patch(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    if (at >= offset_) {
        std::copy(bytes.begin(), bytes.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(at - offset_));
        return;
    }
    // Already handed over (a header is never split, as the buffer is only handed over after whole records).
    output_.patch(at, bytes);
}

Result<void> ZipWriter::finish() {
    if (!state_.ok()) return state_;
    // Everything still buffered precedes the central directory, so its length counts towards the
    // start.
    const std::uint64_t central_start = offset_ + buffer_.size();
    const std::uint64_t central_size = central_directory_.size();
    const std::uint64_t central_end = central_start + central_size;
    flush();
    if (!state_.ok()) return state_;
    output_.write(std::move(central_directory_));
    offset_ += central_size;
    const std::uint64_t count = entry_count_;
    const bool zip64 = count >= max16 || central_start >= max32 || central_size >= max32;
    if (zip64) {
        put32(buffer_, zip64_end_signature);
        // Counts what follows this field: the 56-byte record less its 4-byte signature and this
        // 8-byte length.
        put64(buffer_, 44);
        put16(buffer_, version_made_by(system_unix));
        put16(buffer_, version_zip64);
        put32(buffer_, 0);
        put32(buffer_, 0);
        put64(buffer_, count);
        put64(buffer_, count);
        put64(buffer_, central_size);
        put64(buffer_, central_start);
        put32(buffer_, zip64_locator_signature);
        put32(buffer_, 0);
        // The Zip64 end record directly follows the central directory, so the directory's end is
        // where the locator must point.
        put64(buffer_, central_end);
        put32(buffer_, 1);
    }
    put32(buffer_, end_of_central_signature);
    put16(buffer_, 0);
    put16(buffer_, 0);
    // Entries on this disk, then entries in total; they are equal because the archive is not
    // split.
    put16(buffer_, count >= max16 ? max16 : static_cast<std::uint16_t>(count));
    put16(buffer_, count >= max16 ? max16 : static_cast<std::uint16_t>(count));
    put32(buffer_, central_size >= max32 ? max32 : static_cast<std::uint32_t>(central_size));
    put32(buffer_, central_start >= max32 ? max32 : static_cast<std::uint32_t>(central_start));
    put16(buffer_, 0);
    flush();
    if (!state_.ok()) return state_;
    // flush reads the output's state before handing its block over, so the outcome of the last
    // blocks is known only from drain.
    state_ = output_.drain();
    return state_;
}

void ZipWriter::flush_when_full() {
    if (buffer_.size() >= flush_at) flush();
}

void ZipWriter::flush() {
    // This overwrites state_, so callers come here only while it is ok; otherwise an earlier
    // failure such as name_too_long could be lost.
    if (state_ = output_.state(); !state_.ok()) return;
    offset_ += buffer_.size();
    std::vector<std::uint8_t> next = output_.spare_block();
    next.reserve(flush_at + (1 << 16));
    // The filled block moves to the output and the spare one takes its place, so the data is not
    // copied here.
    output_.write(std::exchange(buffer_, std::move(next)));
}

}  // namespace kestovar::zip_utils
