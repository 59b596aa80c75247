#include "fs_listing.h"

#include "file_io.h"
#include "fs_files.h"
#include "fs_records.h"
#include "text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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

// How many ranges of a large folder are read at once: four, where the machine has as many cores.
std::size_t parts_at_most() { return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4); }

// The listing of a folder read in turn from its start: after the first buffer, the next are read on a thread of
// their own meanwhile, unless the first had room to spare for another record; it then most likely held the
// folder's last ones, and the empty read after it is not worth a thread.
Result<std::string> read_in_turn(int folder, const LeftOut& left_out, std::size_t read_bytes, const fs::path& path) {
    Records records;
    KESTOVAR_CHECK(read_records(folder, records, read_bytes, path));
    std::optional<ReadAhead> ahead;
    if (records.size + largest_record > read_bytes) {
        try {
            ahead.emplace(folder, read_bytes, path);
        } catch (const std::system_error&) {
            // no thread to be had: read in turn
        }
    }
    ListingBuilder listing(folder, left_out);
    while (records.size > 0) {
        listing.add(records.view());
        if (ahead) {
            KESTOVAR_TRY(read, ahead->next());
            records = std::move(read);
        } else {
            KESTOVAR_CHECK(read_records(folder, records, read_bytes, path));
        }
    }
    return std::move(listing).finish();
}

// Each range of a folder read into a listing of its own, all at once: the first on this thread, the others on
// threads of their own (on this one too where none can be started). Nothing where the positions of a range did
// not come in order.
Result<std::optional<std::vector<ListingBuilder>>> read_ranges(int folder, const std::vector<PositionRange>& ranges,
                                                               const LeftOut& left_out, std::size_t read_bytes,
                                                               const fs::path& path) {
    std::vector<ListingBuilder> parts;
    std::vector<std::optional<Result<bool>>> outcomes(ranges.size());
    for (std::size_t i = 0; i < ranges.size(); ++i) parts.emplace_back(folder, left_out);
    const auto read = [&](std::size_t i) {
        outcomes[i] = read_range(folder, ranges[i], read_bytes, path,
                                 [&part = parts[i]](std::string_view records) { part.add(records); });
        parts[i].settle();
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        try {
            threads.emplace_back(read, i);
        } catch (const std::system_error&) {
            read(i);
        }
    }
    read(0);
    for (std::thread& thread : threads) thread.join();
    for (const auto& outcome : outcomes) {
        if (!outcome->ok()) return outcome->failure();
        if (!outcome->value()) return std::optional<std::vector<ListingBuilder>>();
    }
    return std::optional(std::move(parts));
}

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
    // More than the names take: the entries can point into it as it fills.
    char* kept = names_.emplace_back(std::make_unique_for_overwrite<char[]>(records.size())).get();
    const std::size_t run_start = entries_.size();
    for (std::size_t at = 0;;) {
        const Record record = record_at(records, at);
        if (record.length == 0) break;
        at += record.length;
        const std::string_view name(record.name, record.name_length);
        if (name == "." || name == "..") continue;
        if (!is_ascii(name) && !helpers::is_valid_utf8(name)) {
            left_out_();
            continue;
        }
        unsigned char type = record.type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder_, record.name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // removed meanwhile
            type = IFTODT(info.st_mode);
        }
        std::copy(name.begin(), name.end(), kept);
        entries_.push_back({ordered_word(kept, name.size()),
                            name.size() > 8 ? ordered_word(kept + 8, name.size() - 8) : 0, kept,
                            static_cast<std::uint32_t>(name.size()), kind_code(type)});
        kept += name.size();
        name_bytes_ += name.size();
    }
    if (entries_.size() == run_start) return;
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(run_start), entries_.end(), ByName{});
    run_starts_.push_back(run_start);
    merge_runs(false);
}

void ListingBuilder::add(ListingBuilder&& part) {
    part.settle();
    if (part.entries_.empty()) return;
    joined_.push_back(std::move(part.entries_));
    std::move(part.names_.begin(), part.names_.end(), std::back_inserter(names_));
    name_bytes_ += part.name_bytes_;
}

void ListingBuilder::settle() { merge_runs(true); }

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
    // The runs are merged as they are written out: each next entry is the least of the runs' first ones.
    struct Run {
        const Entry* next;
        const Entry* end;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < run_starts_.size(); ++i) {
        const std::size_t end = i + 1 < run_starts_.size() ? run_starts_[i + 1] : entries_.size();
        runs.push_back({entries_.data() + run_starts_[i], entries_.data() + end});
    }
    std::size_t count = entries_.size();
    for (const std::vector<Entry>& part : joined_) {
        runs.push_back({part.data(), part.data() + part.size()});
        count += part.size();
    }
    std::string listing(2 * count + name_bytes_, '\0');
    char* kinds = listing.data();
    char* const names_start = kinds + count;
    char* names = names_start;
    const Entry* last = nullptr;
    while (!runs.empty()) {
        const auto least = std::min_element(runs.begin(), runs.end(),
                                            [](const Run& a, const Run& b) { return ByName{}(*a.next, *b.next); });
        const Entry& entry = *least->next++;
        // The names lie in the order they were read, not this one: fetched a few entries ahead, the copy below
        // seldom waits for memory (about half the time of this loop for 100,000 entries).
        if (least->end - least->next > 2) __builtin_prefetch(least->next[2].name);
        if (least->next == least->end) runs.erase(least);
        // A folder names each entry once; a record that two ranges both read (a range that holds no entry of its
        // own begins with the next range's first) is listed once.
        if (last && last->length == entry.length && std::memcmp(last->name, entry.name, entry.length) == 0) continue;
        last = &entry;
        *kinds++ = entry.kind;
        names = std::copy_n(entry.name, entry.length, names + 1);  // each name after a NUL
    }
    if (kinds != names_start) {  // entries were listed once only: the names close up behind the kinds
        std::memmove(kinds, names_start, static_cast<std::size_t>(names - names_start));
        listing.resize(static_cast<std::size_t>(kinds - listing.data()) +
                       static_cast<std::size_t>(names - names_start));
    }
    return listing;
}

Result<std::string> list_folder(const fs::path& path, const LeftOut& left_out, std::size_t read_bytes) {
    const helpers::FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno_failure_on(errno, path.string());
    const std::vector<PositionRange> ranges = hash_order_ranges(folder.get(), read_bytes, parts_at_most());
    if (!ranges.empty()) {
        KESTOVAR_TRY(parts, read_ranges(folder.get(), ranges, left_out, read_bytes, path));
        if (parts) {
            ListingBuilder listing(folder.get(), left_out);
            for (ListingBuilder& part : *parts) listing.add(std::move(part));
            return std::move(listing).finish();
        }
        // The positions were not what they seemed: the folder is read in turn.
    }
    return read_in_turn(folder.get(), left_out, read_bytes, path);
}

}  // namespace kestovar::shell
