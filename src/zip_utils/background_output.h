#pragma once

#include "result.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace kestovar::zip_utils {

// Whether the data written is also made durable as it goes, so that the final sync (which
// stays the caller's) waits only for what came last.
enum class Syncing { by_caller, behind_the_writing };

// Writes blocks of bytes to a file descriptor from its current position, in the order they
// are queued, on a thread of its own: copying into the file's pages overlaps the making of
// the next block. Each block written is sent on to the disk at once, so that a final sync
// waits for little. After the first failure nothing more is written.
class BackgroundOutput {
public:
    explicit BackgroundOutput(int fd, Syncing syncing = Syncing::by_caller);
    // Stops after the block being written (and the sync under way); what is still queued is dropped.
    ~BackgroundOutput();
    BackgroundOutput(const BackgroundOutput&) = delete;
    BackgroundOutput& operator=(const BackgroundOutput&) = delete;

    // Queues `block` after everything queued before; waits while too many are queued.
    void write(std::vector<std::uint8_t> block);
    // Queues an overwrite of the bytes from file offset `at`, after everything queued before.
    void patch(std::uint64_t at, std::span<const std::uint8_t> bytes);
    // An empty block to fill, reusing the memory of one already written.
    std::vector<std::uint8_t> spare_block();
    // The first failure so far, without waiting.
    Result<void> state();
    // Waits until everything queued is written (and a sync behind it has ended); the first failure, if any.
    Result<void> drain();

private:
    struct Task {
        std::vector<std::uint8_t> bytes;
        std::optional<std::uint64_t> at;  // a patch's offset
    };

    void run(const std::stop_token& stop);
    void perform(const Task& task);
    void sync_behind(const std::stop_token& stop);

    int fd_;
    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::condition_variable progressed_;
    std::condition_variable_any sync_due_;
    std::deque<Task> tasks_;
    std::vector<std::vector<std::uint8_t>> spares_;
    bool busy_ = false;
    bool sync_wanted_ = false;
    bool syncing_ = false;
    Result<void> state_;
    // Only the output thread touches these.
    std::uint64_t offset_ = 0;
    std::uint64_t sent_to_disk_ = 0;
    std::uint64_t sync_asked_at_ = 0;
    const bool syncs_behind_;
    // Last, so that they start after everything they use; the output stops first.
    std::jthread syncer_;
    std::jthread thread_;
};

}  // namespace kestovar::zip_utils
