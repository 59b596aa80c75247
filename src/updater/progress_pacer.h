#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kestovar::updater {

// Sums the bytes of a download's chunks and lets the sum through at most once per interval (the first chunk at
// once), so that the page gets a few progress events a second however fast the network delivers.
class ProgressPacer {
public:
    using Clock = std::chrono::steady_clock;
    explicit ProgressPacer(std::chrono::milliseconds interval) : interval_(interval) {}

    // The bytes to report now, or nothing while the interval since the last report runs.
    std::optional<std::uint64_t> add(std::uint64_t bytes, Clock::time_point now);
    // The bytes not yet reported, at the end of the download.
    std::optional<std::uint64_t> rest();

private:
    std::chrono::milliseconds interval_;
    std::optional<Clock::time_point> last_report_;
    std::uint64_t pending_ = 0;
};

}  // namespace kestovar::updater
