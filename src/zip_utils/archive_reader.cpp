/*
 * Locates the central directory of a ZIP file from its end and turns the records into entries.
 * find_directory searches the tail for the end record, lets a Zip64 end record take over if a
 * locator leads to one, and checks that the directory fits before them. read_central_directory
 * then lets read_entry take record after record from a DirectoryStream, which refills its buffer
 * from the file. The records must fill the directory exactly and match the declared count, or the
 * caller gets a failure and no partial list.
 */
#include "archive_reader.h"

#include "archive_limits.h"
#include "file_io.h"
#include "zip_format.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace kestovar::zip_utils {
namespace {

using namespace zip_format;

constexpr size_t end_size = end_of_central_size;
// The comment's length is a 16-bit field, so the last end_size + 65535 bytes of a file are enough
// to find its end record.
constexpr size_t max_comment = 0xffff;
constexpr size_t locator_size = zip64_locator_size;
constexpr size_t central_record_size = central_header_size;
constexpr size_t read_block = 1 << 20;

// Numbers are stored low byte first: 34 12 reads as 0x1234. Without the casts a byte from 0x80 up
// could be negative and spoil the high bits. The caller must make sure that the bytes exist.
std::uint16_t u16(std::string_view bytes, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t u32(std::string_view bytes, size_t at) {
    return u16(bytes, at) | (static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16);
}

std::uint64_t u64(std::string_view bytes, size_t at) {
    return u32(bytes, at) | (static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32);
}

// `bytes` is resized even when the read fails, so its content counts only after a true result.
bool read_at(int fd, std::uint64_t offset, size_t size, std::string& bytes) {
    bytes.resize(size);
    return kestovar::helpers::read_exactly(fd, offset, bytes.data(), size).ok();
}

struct DirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

// The last end record whose comment fits in the file.
std::optional<size_t> find_end_record(std::string_view tail) {
    // The tail must hold at least end_size bytes, or the start value wraps. With exactly that
    // many, `at` starts at 1 and only index 0 is tested.
    for (size_t at = tail.size() - end_size + 1; at-- > 0;) {
        if (u32(tail, at) == end_of_central_signature && at + end_size + u16(tail, at + 20) <= tail.size()) return at;
    }
    return std::nullopt;
}

// A field of the classic end record either says the same as the Zip64 one or is saturated,
// leaving the value to it.
bool agrees(std::uint64_t classic, std::uint64_t saturated, std::uint64_t zip64) {
    // With 0xffff as `saturated`, a classic 0xffff agrees with every Zip64 value, while a classic
    // 12 agrees only with 12.
    return classic == saturated || classic == zip64;
}

Result<DirectoryPlace> find_directory(int fd, std::uint64_t file_size) {
    if (file_size < end_size) return refusal_failure(ZipError::not_an_archive);
    const size_t tail_size = static_cast<size_t>(std::min<std::uint64_t>(file_size, end_size + max_comment));
    const std::uint64_t tail_start = file_size - tail_size;
    std::string tail;
    if (!read_at(fd, tail_start, tail_size, tail)) return refusal_failure(ZipError::not_an_archive);
    const auto end_at = find_end_record(tail);
    if (!end_at) return refusal_failure(ZipError::not_an_archive);
    const std::uint64_t end_offset = tail_start + *end_at;
    DirectoryPlace place{
        .offset = u32(tail, *end_at + 16), .size = u32(tail, *end_at + 12), .entries = u16(tail, *end_at + 10)};
    // The directory has to end before the first end record in use: this one, or the Zip64 one if
    // it takes over below.
    std::uint64_t directory_limit = end_offset;

    // A Zip64 locator stands directly before the classic end record. This test also keeps the
    // subtractions below from wrapping.
    if (end_offset >= locator_size) {
        std::string locator;
        if (read_at(fd, end_offset - locator_size, locator_size, locator) &&
            u32(locator, 0) == zip64_locator_signature) {
            const std::uint64_t zip64_offset = u64(locator, 8);
            std::string zip64_end;
            if (zip64_offset > end_offset - locator_size || !read_at(fd, zip64_offset, zip64_end_size, zip64_end) ||
                u32(zip64_end, 0) != zip64_end_signature) {
                return refusal_failure(ZipError::damaged_directory);
            }
            const DirectoryPlace zip64{
                .offset = u64(zip64_end, 48), .size = u64(zip64_end, 40), .entries = u64(zip64_end, 32)};
            // Readers that take the classic record would see other entries than those that take this one.
            if (!agrees(place.offset, max32, zip64.offset) || !agrees(place.size, max32, zip64.size) ||
                !agrees(place.entries, max16, zip64.entries)) {
                return refusal_failure(ZipError::end_records_disagree);
            }
            place = zip64;
            directory_limit = zip64_offset;
        }
    }
    // The offset is tested first so that the subtraction cannot wrap. With a limit of 1000 and an
    // offset of 900, a size of 100 fits and 101 is refused.
    if (place.offset > directory_limit || place.size > directory_limit - place.offset) {
        return refusal_failure(ZipError::damaged_directory);
    }
    // Both limits apply to the declared numbers, before any record is read.
    if (place.entries > max_entries) return refusal_failure(ZipError::too_many_entries);
    if (place.size > max_directory_bytes) return refusal_failure(ZipError::directory_too_large);
    return place;
}

// Walks blocks of id, length and data, and stops at one that runs past the end, keeping what
// earlier blocks set. The entry's stored name must already be filled in, as the Unicode path is
// checked against it.
void apply_extra_fields(std::string_view extra, ArchiveEntry& entry) {
    size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = u16(extra, at);
        const std::uint16_t length = u16(extra, at + 2);
        if (at + 4 + length > extra.size()) return;
        const std::string_view data = extra.substr(at + 4, length);
        at += 4 + length;
        if (id == zip64_extra) {
            // Only the fields that are saturated in the record stand here, in this order.
            size_t field = 0;
            for (std::uint64_t* value : {&entry.size, &entry.compressed_size, &entry.local_header_offset}) {
                // If size and offset are saturated but the compressed size is not, bytes 0 to 7
                // hold the size and bytes 8 to 15 the offset.
                if (*value != 0xffffffff) continue;
                if (field + 8 > data.size()) return;
                *value = u64(data, field);
                field += 8;
            }
        } else if (id == unicode_path_extra && data.size() >= 5 && data[0] == 1 &&
                   u32(data, 1) == libdeflate_crc32(0, entry.stored_name.data(), entry.stored_name.size())) {
            // The matching CRC shows that the field was written for this stored name; after a
            // rename that left the field alone, it is passed over. The path follows one version
            // byte and the four CRC bytes.
            entry.unicode_path = std::string(data.substr(5));
        }
    }
}

// Reads the directory through a buffer of bounded size, however large it claims to be.
class DirectoryStream {
public:
    DirectoryStream(int fd, DirectoryPlace place) : fd_(fd), next_(place.offset), left_(place.size) {}

    // The file part can be used up while the buffer still holds records, so both must be spent.
    bool at_end() const { return left_ == 0 && buffer_.size() == used_; }

    // The next `size` bytes of the directory, or nothing when it holds fewer.
    std::optional<std::string_view> take(size_t size) {
        if (buffer_.size() - used_ < size) {
            // Unused bytes move to the front, so a record split between two reads becomes
            // contiguous.
            buffer_.erase(0, used_);
            used_ = 0;
            // With 10 bytes kept and 46 asked for, 36 more must be left in the directory.
            if (size - buffer_.size() > left_) return std::nullopt;
            const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(left_, std::max(size, read_block)));
            std::string more;
            if (!read_at(fd_, next_, wanted, more)) return std::nullopt;
            buffer_ += more;
            next_ += wanted;
            left_ -= wanted;
        }
        // The view points into the buffer and may be invalid after the next take. A size of 0
        // gives an empty view even at the end, so absent names, extras and comments need no
        // special case.
        const std::string_view bytes = std::string_view(buffer_).substr(used_, size);
        used_ += size;
        return bytes;
    }

private:
    int fd_;
    std::uint64_t next_;
    std::uint64_t left_;
    std::string buffer_;
    size_t used_ = 0;
};

std::optional<ArchiveEntry> read_entry(DirectoryStream& stream) {
    const auto header = stream.take(central_record_size);
    if (!header || u32(*header, 0) != central_header_signature) return std::nullopt;
    ArchiveEntry entry{.flags = u16(*header, 8),
                       .method = u16(*header, 10),
                       .crc = u32(*header, 16),
                       .compressed_size = u32(*header, 20),
                       .size = u32(*header, 24),
                       .local_header_offset = u32(*header, 42),
                       .made_on = static_cast<std::uint8_t>(u16(*header, 4) >> 8),
                       .external_attributes = u32(*header, 38)};
    // The lengths are copied out before the next take, which may move the bytes `header` points
    // to.
    const std::uint16_t name_length = u16(*header, 28);
    const std::uint16_t extra_length = u16(*header, 30);
    const std::uint16_t comment_length = u16(*header, 32);
    const auto name = stream.take(name_length);
    if (!name) return std::nullopt;
    entry.stored_name = std::string(*name);
    const auto extra = stream.take(extra_length);
    if (!extra) return std::nullopt;
    apply_extra_fields(*extra, entry);
    // The comment is not kept, but it must be taken for the next record to start in the right
    // place.
    if (!stream.take(comment_length)) return std::nullopt;
    return entry;
}

}  // namespace

bool ArchiveEntry::utf8() const { return (flags & flag_utf8) != 0; }

// The high half of the attributes is a Unix mode only if the entry was made on Unix, so the host
// is tested too.
bool ArchiveEntry::is_unix_link() const { return made_on == system_unix && S_ISLNK(external_attributes >> 16); }

Result<CentralDirectory> read_central_directory(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return refusal_failure(ZipError::not_an_archive);
    CentralDirectory directory{.file_size = static_cast<std::uint64_t>(info.st_size)};
    const auto place = find_directory(fd, directory.file_size);
    if (!place.ok()) return place.failure();
    directory.directory_offset = place.value().offset;
    DirectoryStream stream(fd, place.value());
    while (!stream.at_end()) {
        auto entry = read_entry(stream);
        // Testing the count before adding keeps the list within the declared number, which
        // find_directory has already limited.
        if (!entry || directory.entries.size() == place.value().entries)
            return refusal_failure(ZipError::damaged_directory);
        directory.entries.push_back(std::move(*entry));
    }
    // The directory's bytes can also run out before the declared count is reached.
    if (directory.entries.size() != place.value().entries) return refusal_failure(ZipError::damaged_directory);
    return directory;
}

}  // namespace kestovar::zip_utils
