/*
 * Reads a folder's getdents64 records, either one buffer after another or in ranges of positions.
 * ReadAhead fills buffers with read_records on its own thread and queues them for next. For a
 * folder in hash order, hash_order_ranges cuts up the positions and read_range reads one cut,
 * using records_before to stop at its end. If the positions turn out not to fit, read_range
 * returns false, possibly after some records were already handed on.
 */
#include "fs_records.h"

#include "file_io.h"
#include "fs_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kestovar::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t name_offset = offsetof(struct dirent64, d_name);

// Past every position of a folder read with 64-bit hashes; ext4's own end of such a folder lies just before it.
constexpr std::uint64_t positions_end = std::uint64_t{1} << 63;

// A failed call counts as no, which leaves the folder without ranges.
bool keeps_hash_order(int folder) {
    struct statfs system {};
    int flags = 0;
    return ::fstatfs(folder, &system) == 0 && system.f_type == EXT4_SUPER_MAGIC &&
           ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INDEX_FL) != 0;
}

}  // namespace

// Records are padded to multiples of eight: 19 + 255 + 1 + 7 is 282, which rounds down to 280.
const std::size_t largest_record = (name_offset + NAME_MAX + 1 + 7) / 8 * 8;

Record record_at(std::string_view records, std::size_t at) {
    Record record{};
    // A length of zero tells the caller that no whole record starts here.
    if (at + name_offset >= records.size()) return record;
    const char* start = records.data() + at;
    std::uint16_t length = 0;
    std::memcpy(&length, start + offsetof(struct dirent64, d_reclen), sizeof length);
    if (length <= name_offset || length > records.size() - at) return record;
    std::int64_t next = 0;
    std::memcpy(&next, start + offsetof(struct dirent64, d_off), sizeof next);
    record.length = length;
    record.next = static_cast<std::uint64_t>(next);
    record.type = static_cast<unsigned char>(start[offsetof(struct dirent64, d_type)]);
    record.name = start + name_offset;
    record.name_length = ::strnlen(record.name, length - name_offset);
    return record;
}

Result<void> read_records(int folder, Records& records, std::size_t capacity, const fs::path& path) {
    // The buffer is reused by later calls with the same Records, so their capacity must not grow.
    if (!records.bytes) records.bytes = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        const ssize_t got = ::getdents64(folder, records.bytes.get(), capacity);
        if (got >= 0) {
            records.size = static_cast<std::size_t>(got);
            return {};
        }
        if (errno != EINTR) return errno_failure_on(errno, path.string());
    }
}

// The thread starts during construction, so the members it uses have to be declared before it.
ReadAhead::ReadAhead(int folder, std::size_t capacity, fs::path path)
    : path_(std::move(path)), thread_([this, folder, capacity] { read_all(folder, capacity); }) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Waits for the read in progress at most, since read_all looks at stopping_ after each buffer.
    thread_.join();
}

// An empty buffer or a failure is the last thing queued; a further call would wait forever.
Result<Records> ReadAhead::next() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [this] { return !ready_.empty(); });
    Result<Records> records = std::move(ready_.front());
    ready_.pop_front();
    return records;
}

void ReadAhead::read_all(int folder, std::size_t capacity) {
    for (bool last = false; !last;) {
        Records records;
        Result<void> read = read_records(folder, records, capacity, path_);
        last = !read.ok() || records.size == 0;
        const std::lock_guard lock(mutex_);
        ready_.push_back(read.ok() ? Result<Records>(std::move(records)) : Result<Records>(std::move(read).failure()));
        arrived_.notify_one();
        if (stopping_) return;
    }
}

std::vector<PositionRange> hash_order_ranges(int folder, std::size_t read_bytes, std::size_t most) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !keeps_hash_order(folder)) return {};
    // The folder's own size is about that of its records.
    const std::size_t parts = std::min(most, static_cast<std::size_t>(info.st_size) / read_bytes);
    if (parts < 2) return {};
    std::vector<PositionRange> ranges;
    const std::uint64_t step = positions_end / parts;
    // The last range ends at positions_end itself, so the remainder of the division is not lost.
    for (std::size_t i = 0; i < parts; ++i)
        ranges.push_back({i * step, i + 1 == parts ? positions_end : (i + 1) * step});
    return ranges;
}

std::optional<std::size_t> records_before(std::string_view records, std::uint64_t& position, std::uint64_t to) {
    std::size_t taken = 0;
    // A record's `next` is the position of the one after it. From 10 up to 50, records whose
    // `next` is 30, 50 and 70 give two taken: the third starts at 50 and belongs to the next
    // range.
    while (position < to) {
        const Record record = record_at(records, taken);
        if (record.length == 0) break;
        if (record.next < position) return std::nullopt;
        position = record.next;
        taken += record.length;
    }
    return taken;
}

Result<bool> read_range(int folder, PositionRange range, std::size_t capacity, const fs::path& path,
                        const std::function<void(std::string_view)>& take) {
    // Opening the folder anew gives an offset of its own; a duplicated descriptor would share it,
    // and ranges read at once would move each other.
    const helpers::FileDescriptor own(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!own.valid()) return errno_failure_on(errno, path.string());
    if (::lseek(own.get(), static_cast<off_t>(range.from), SEEK_SET) != static_cast<off_t>(range.from)) return false;
    std::uint64_t position = range.from;  // of the next record: at least this, exactly once a record said so
    Records records;
    while (position < range.to) {
        KESTOVAR_CHECK(read_records(own.get(), records, capacity, path));
        if (records.size == 0) break;
        const std::optional<std::size_t> taken = records_before(records.view(), position, range.to);
        if (!taken) return false;
        if (*taken > 0) take(records.view().substr(0, *taken));
    }
    return true;
}

}  // namespace kestovar::shell
