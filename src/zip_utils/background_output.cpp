#include "background_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "file_io.h"

namespace kestovar::zip_utils {
namespace {

// Enough queued to ride out a slow write without holding much memory.
constexpr std::size_t blocks_in_flight = 4;

}  // namespace

BackgroundOutput::BackgroundOutput(int fd) : fd_(fd), thread_([this](const std::stop_token& stop) { run(stop); }) {}

BackgroundOutput::~BackgroundOutput() {
    thread_.request_stop();
    thread_.join();
}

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
    progressed_.wait(lock, [&] { return tasks_.empty() && !busy_; });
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
        state_ = std::move(failure);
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
}

}  // namespace kestovar::zip_utils
