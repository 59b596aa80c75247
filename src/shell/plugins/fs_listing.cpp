#include "fs_listing.h"

#include "file_io.h"
#include "fs_files.h"
#include "text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <memory>
#include <system_error>

namespace kestovar::shell {
namespace {

namespace fs = std::filesystem;

// The kind of one entry in a compact listing, as the page's bindings read it back.
char kind_code(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return 'd';
        case DT_REG:
            return 'f';
        case DT_LNK:
            return 'l';
        default:
            return '-';
    }
}

// Up to the first 8 of `length` bytes as one number that orders as the bytes do, zero-padded.
std::uint64_t ordered_word(const char* bytes, std::size_t length) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, std::min<std::size_t>(length, sizeof word));
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

bool is_ascii(std::string_view text) {
    unsigned char seen = 0;
    for (const char c : text) seen |= static_cast<unsigned char>(c);
    return seen < 0x80;
}

// One buffer of records as getdents64 filled it.
struct Records {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
};

Result<void> read_records(int folder, Records& records, std::size_t capacity, const fs::path& path) {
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

// Reads the rest of a folder's records on a thread of its own, one buffer after another, without waiting for
// them to be taken: the kernel's reading goes on while the records before are sorted in.
class ReadAhead {
public:
    ReadAhead(int folder, std::size_t capacity, const fs::path& path)
        : thread_([this, folder, capacity, path] { read_all(folder, capacity, path); }) {}
    ~ReadAhead() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        thread_.join();
    }

    // The next buffer, once it is read; an empty one at the end of the folder.
    Result<Records> next() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !ready_.empty(); });
        Result<Records> records = std::move(ready_.front());
        ready_.pop_front();
        return records;
    }

private:
    void read_all(int folder, std::size_t capacity, const fs::path& path) {
        for (bool last = false; !last;) {
            Records records;
            Result<void> read = read_records(folder, records, capacity, path);
            last = !read.ok() || records.size == 0;
            const std::lock_guard lock(mutex_);
            ready_.push_back(read.ok() ? Result<Records>(std::move(records))
                                       : Result<Records>(std::move(read).failure()));
            arrived_.notify_one();
            if (stopping_) return;
        }
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Result<Records>> ready_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

// The largest record getdents64 gives: its header and a name of NAME_MAX bytes with its NUL, 8-byte aligned.
constexpr std::size_t largest_record = (offsetof(struct dirent64, d_name) + NAME_MAX + 1 + 7) / 8 * 8;

}  // namespace

// Called about two million times for 100,000 entries: inlined, the listing takes a quarter fewer instructions.
[[gnu::always_inline]] inline bool ListingBuilder::ByName::operator()(const Entry& a, const Entry& b) const {
    if (a.head != b.head) return a.head < b.head;
    if (a.tail != b.tail) return a.tail < b.tail;
    // Alike in their first 16 bytes: names hold no NUL, so where one ends within them the other ends there too.
    if (a.length <= 16 || b.length <= 16) return a.length < b.length;
    return std::string_view(a.name + 16, a.length - 16) < std::string_view(b.name + 16, b.length - 16);
}

void ListingBuilder::add(std::string_view records) {
    std::string& names = names_.emplace_back();
    names.reserve(records.size());  // more than the names take: the entries can point into it as it fills
    const std::size_t run_start = entries_.size();
    for (std::size_t at = 0; at + offsetof(struct dirent64, d_name) < records.size();) {
        const char* record = records.data() + at;
        unsigned short record_length = 0;
        std::memcpy(&record_length, record + offsetof(struct dirent64, d_reclen), sizeof record_length);
        if (record_length == 0) break;
        at += record_length;
        const char* name_start = record + offsetof(struct dirent64, d_name);
        const std::string_view name(name_start,
                                    ::strnlen(name_start, record_length - offsetof(struct dirent64, d_name)));
        if (name == "." || name == "..") continue;
        if (!is_ascii(name) && !helpers::is_valid_utf8(name)) {
            left_out_();
            continue;
        }
        unsigned char type = static_cast<unsigned char>(record[offsetof(struct dirent64, d_type)]);
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder_, name_start, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // removed meanwhile
            type = IFTODT(info.st_mode);
        }
        const char* kept = names.data() + names.size();
        names.append(name);
        entries_.push_back({ordered_word(kept, name.size()),
                            name.size() > 8 ? ordered_word(kept + 8, name.size() - 8) : 0, kept,
                            static_cast<std::uint32_t>(name.size()), kind_code(type)});
        name_bytes_ += name.size();
    }
    if (entries_.size() == run_start) return;
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(run_start), entries_.end(), ByName{});
    run_starts_.push_back(run_start);
    merge_runs(false);
}

void ListingBuilder::merge_runs(bool all) {
    while (run_starts_.size() >= 2) {
        const std::size_t newest = run_starts_.back();
        const std::size_t previous = run_starts_[run_starts_.size() - 2];
        if (!all && entries_.size() - newest < newest - previous) return;
        std::inplace_merge(entries_.begin() + static_cast<std::ptrdiff_t>(previous),
                           entries_.begin() + static_cast<std::ptrdiff_t>(newest), entries_.end(), ByName{});
        run_starts_.pop_back();
    }
}

std::string ListingBuilder::finish() && {
    merge_runs(true);
    std::string listing(2 * entries_.size() + name_bytes_, '\0');
    char* out = listing.data();
    for (const Entry& entry : entries_) *out++ = entry.kind;
    for (const Entry& entry : entries_) {
        ++out;  // the NUL before each name
        out = std::copy_n(entry.name, entry.length, out);
    }
    return listing;
}

Result<std::string> list_folder(const fs::path& path, const LeftOut& left_out, std::size_t read_bytes) {
    const helpers::FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno_failure_on(errno, path.string());
    ListingBuilder listing(folder.get(), left_out);
    Records first;
    KESTOVAR_CHECK(read_records(folder.get(), first, read_bytes, path));
    // A buffer with room to spare for another record most likely held the folder's last ones: the empty read
    // after it is not worth a thread.
    std::optional<ReadAhead> ahead;
    if (first.size + largest_record > read_bytes) {
        try {
            ahead.emplace(folder.get(), read_bytes, path);
        } catch (const std::system_error&) {
            // no thread to be had: read in turn
        }
    }
    listing.add({first.bytes.get(), first.size});
    for (;;) {
        Records records;
        if (ahead) {
            KESTOVAR_TRY(read, ahead->next());
            records = std::move(read);
        } else {
            KESTOVAR_CHECK(read_records(folder.get(), records, read_bytes, path));
        }
        if (records.size == 0) break;
        listing.add({records.bytes.get(), records.size});
    }
    return std::move(listing).finish();
}

}  // namespace kestovar::shell
