/*
 * Queues tasks under a mutex and wakes a single thread, which takes them from the front until the
 * destructor tells it to stop.
 */
#include "serial_worker.h"

namespace kestovar::shell {

// thread_ is the last member declared, so the mutex, queue and flag exist before run uses them.
SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialWorker::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // An empty queue here means stopping_ is set; tasks still queued at that point run
            // first.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs without the lock, so a task may itself post another.
        task();
    }
}

}  // namespace kestovar::shell
