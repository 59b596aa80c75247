#pragma once

#include "result.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace kestovar::shell {

// One buffer of a folder's records as getdents64 filled it.
struct Records {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;

    std::string_view view() const { return {bytes.get(), size}; }
};

// The largest record getdents64 gives: its header and a name of NAME_MAX bytes with its NUL, 8-byte aligned.
extern const std::size_t largest_record;

// What one record holds.
struct Record {
    std::size_t length;  // of the whole record, to the next one
    std::uint64_t next;  // the position of the record after it
    unsigned char type;  // DT_REG, DT_DIR, ..., DT_UNKNOWN where the file system does not say
    const char* name;    // NUL-terminated
    std::size_t name_length;
};

// The record at `at` of a buffer; one of length 0 where the buffer holds no whole record there.
Record record_at(std::string_view records, std::size_t at);

// Reads the open folder's next records into `records` (a buffer of `capacity` bytes, made when it has none);
// none at the end of the folder.
Result<void> read_records(int folder, Records& records, std::size_t capacity, const std::filesystem::path& path);

// Reads the rest of a folder's records on a thread of its own, one buffer after another, without waiting for
// them to be taken: the kernel's reading goes on while the records before are sorted in.
class ReadAhead {
public:
    // Throws std::system_error where no thread can be started.
    ReadAhead(int folder, std::size_t capacity, std::filesystem::path path);
    ~ReadAhead();

    // The next buffer, once it is read; an empty one at the end of the folder.
    Result<Records> next();

private:
    void read_all(int folder, std::size_t capacity);

    const std::filesystem::path path_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Result<Records>> ready_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is made
};

// A large ext4 folder keeps its entries in a tree by the hash of their names. getdents64 gives them in the order
// of their positions, 63-bit numbers made of the hashes, and each record's d_off is the position of the record
// after it; a seek to any position starts the reading at the first entry from there on. So the positions can be
// cut into ranges that are read at once, each on a descriptor of its own.
struct PositionRange {
    std::uint64_t from;
    std::uint64_t to;  // past the range
};

// The ranges, about equal, into which to cut a folder read `read_bytes` at a time: at most `most`, and about one
// for each buffer it takes. None where the folder does not keep its entries in hash order or takes less than two
// buffers.
std::vector<PositionRange> hash_order_ranges(int folder, std::size_t read_bytes, std::size_t most);

// Of `records`, whose first record lies at `position` or after it, the records that lie before `to`: the bytes
// they take, `position` becoming that of the record after the last of them; nothing where a position goes back.
std::optional<std::size_t> records_before(std::string_view records, std::uint64_t& position, std::uint64_t to);

// Reads the records at the positions of `range` on a descriptor of its own, and hands each buffer of them to
// `take`. False where the positions did not come in order, as they would on a file system that keeps them
// otherwise: then what `take` had is not the range.
Result<bool> read_range(int folder, PositionRange range, std::size_t capacity, const std::filesystem::path& path,
                        const std::function<void(std::string_view)>& take);

}  // namespace kestovar::shell
