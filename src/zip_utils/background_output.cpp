#include "background_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_io.h"

namespace kestovar::zip_utils {
namespace {

// Enough queued to ride out a slow write without holding much memory.
constexpr std::size_t blocks_in_flight = 4;
// A disk that caches writes takes a sync about as long as the data it still holds needs to
// reach it: syncing in steps of this size while the rest is made leaves the final sync little
// (one sync at a time, so a slow disk takes larger steps by itself).
constexpr std::uint64_t sync_step = 4 << 20;

}  // namespace

BackgroundOutput::BackgroundOutput(int fd, Syncing syncing)
    : fd_(fd),
      syncs_behind_(syncing == Syncing::behind_the_writing),
      syncer_(syncs_behind_ ? std::jthread([this](const std::stop_token& stop) { sync_behind(stop); })
                            : std::jthread()),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

// The threads stop in turn, the output first (members end in reverse order).
BackgroundOutput::~BackgroundOutput() = default;

void BackgroundOutput::write(std::vector<std::uint8_t> block) {
    std::unique_lock lock(mutex_);
    progressed_.wait(lock, [&] { return tasks_.size() < blocks_in_flight; });
    tasks_.push_back({std::move(block), std::nullopt});
    lock.unlock();
    queued_.notify_one();
}

void BackgroundOutput::patch(std::uint64_t at, std::span<const std::uint8_t> bytes) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back({{bytes.begin(), bytes.end()}, at});
    }
    queued_.notify_one();
}

std::vector<std::uint8_t> BackgroundOutput::spare_block() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<std::uint8_t> block = std::move(spares_.back());
    spares_.pop_back();
    block.clear();
    return block;
}

Result<void> BackgroundOutput::state() {
    const std::lock_guard lock(mutex_);
    return state_;
}

Result<void> BackgroundOutput::drain() {
    std::unique_lock lock(mutex_);
    // A sync behind the writing may be the only one to hear of a failure: its answer counts too.
    progressed_.wait(lock, [&] { return tasks_.empty() && !busy_ && !sync_wanted_ && !syncing_; });
    return state_;
}

void BackgroundOutput::run(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, stop, [&] { return !tasks_.empty(); });
        if (stop.stop_requested()) return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        const bool failed = !state_.ok();
        lock.unlock();
        if (!failed) perform(task);
        lock.lock();
        busy_ = false;
        if (!task.at) spares_.push_back(std::move(task.bytes));
        progressed_.notify_all();
    }
}

void BackgroundOutput::perform(const Task& task) {
    const auto fail = [&](Failure failure) {
        const std::lock_guard lock(mutex_);
        if (state_.ok()) state_ = std::move(failure);
    };
    if (task.at) {
        const auto size = static_cast<ssize_t>(task.bytes.size());
        if (::pwrite(fd_, task.bytes.data(), task.bytes.size(), static_cast<off_t>(*task.at)) != size)
            fail(helpers::last_errno_failure());
        return;
    }
    if (auto written = helpers::write_all(fd_, task.bytes.data(), task.bytes.size()); !written.ok()) {
        fail(std::move(written).failure());
        return;
    }
    offset_ += task.bytes.size();
    (void)::sync_file_range(fd_, static_cast<off_t>(sent_to_disk_), static_cast<off_t>(offset_ - sent_to_disk_),
                            SYNC_FILE_RANGE_WRITE);
    sent_to_disk_ = offset_;
    if (syncs_behind_ && offset_ - sync_asked_at_ >= sync_step) {
        sync_asked_at_ = offset_;
        {
            const std::lock_guard lock(mutex_);
            sync_wanted_ = true;
        }
        sync_due_.notify_one();
    }
}

// A failure here is the file's: a later sync of the same descriptor may no longer report it,
// so it becomes the output's.
void BackgroundOutput::sync_behind(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        sync_due_.wait(lock, stop, [&] { return sync_wanted_; });
        if (stop.stop_requested()) return;
        sync_wanted_ = false;
        syncing_ = true;
        lock.unlock();
        std::optional<Failure> failed;
        if (::fdatasync(fd_) != 0) failed = helpers::last_errno_failure();
        lock.lock();
        if (failed && state_.ok()) state_ = std::move(*failed);
        syncing_ = false;
        progressed_.notify_all();
    }
}

}  // namespace kestovar::zip_utils
