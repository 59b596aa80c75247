#pragma once

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::shell {

// What one getdents64 call reads of a folder: about 6,000 entries of short names.
inline constexpr std::size_t listing_read_bytes = std::size_t{256} << 10;

// Called once for each name left out of a listing because it is not valid UTF-8: the page could not name it back.
// The parts of a large folder call it from the threads that read them, possibly at once.
using LeftOut = std::function<void()>;

// The folder's listing in its compact form (see ipc::Reply::listing), sorted by name. The kind comes from the
// folder's own records; a file system that does not say is asked per entry. Reads `read_bytes` of records at a
// time: a large folder in hash order in a few ranges at once (see hash_order_ranges), any other in turn, the next
// buffer read on a thread of its own while one is sorted in.
Result<std::string> list_folder(const std::filesystem::path& path, const LeftOut& left_out,
                                std::size_t read_bytes = listing_read_bytes);

// Gathers a listing from the records getdents64 gives, one buffer at a time, keeping what it has sorted.
class ListingBuilder {
public:
    // `folder` is the open folder the records come from, asked for the kind of entries whose record has none.
    ListingBuilder(int folder, LeftOut left_out) : folder_(folder), left_out_(std::move(left_out)) {}

    // Takes every entry of one buffer of records but "." and "..".
    void add(std::string_view records);
    // Merges what it has into one sorted run, as a part read on a thread of its own does before it joins.
    void settle();
    // Takes every entry of another part of the same folder.
    void add(ListingBuilder&& part);
    // The compact listing of everything added.
    std::string finish() &&;

private:
    struct Entry {
        // The name's first 16 bytes, big-endian and zero-padded: most comparisons end within them, without a
        // look at the name itself.
        std::uint64_t head;
        std::uint64_t tail;
        const char* name;
        std::uint32_t length;
        char kind;
    };
    // The order of names, byte by byte; a type of its own, so that the sort and the merges take it inline.
    struct ByName {
        bool operator()(const Entry& a, const Entry& b) const;
    };
    // Merges the newest runs while the newest is not shorter than the one before it, or all of them: each entry
    // is moved a few times, and a few runs are left, however many buffers the folder takes.
    void merge_runs(bool all);

    int folder_;
    LeftOut left_out_;
    std::vector<std::unique_ptr<char[]>> names_;  // each buffer's names, one after another; the entries point there
    std::vector<Entry> entries_;
    std::vector<std::size_t> run_starts_;     // where each sorted run of entries_ begins
    std::vector<std::vector<Entry>> joined_;  // the sorted entries of each part it took
    std::size_t name_bytes_ = 0;
};

}  // namespace kestovar::shell
