#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace kestovar::zip_utils {

// Runs `job(i, state)` for i from 0 to `count` on `threads` threads, each with a
// `State` of its own made by `make_state` and taking runs of `neighbours` indexes in
// a row, and calls `done(i)` on the calling thread in index order as they finish.
template <typename MakeState, typename Job, typename Done>
void run_in_order(size_t count, unsigned threads, size_t neighbours, const MakeState& make_state, const Job& job,
                  const Done& done) {
    std::atomic<size_t> next{0};
    std::vector<char> finished(count, 0);
    std::mutex mutex;
    std::condition_variable finished_one;
    const auto work = [&] {
        auto state = make_state();
        for (;;) {
            const size_t first = next.fetch_add(neighbours);
            if (first >= count) return;
            for (size_t i = first; i < std::min(count, first + neighbours); ++i) {
                job(i, state);
                {
                    const std::lock_guard lock(mutex);
                    finished[i] = 1;
                }
                finished_one.notify_one();
            }
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        finished_one.wait(lock, [&] { return finished[i] != 0; });
        lock.unlock();
        done(i);
    }
}

}  // namespace kestovar::zip_utils
