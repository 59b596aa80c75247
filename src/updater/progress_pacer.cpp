/*
 * Carries held-back bytes over to the next report; with a closing call of rest, the reported
 * amounts add up to the bytes added.
 */
#include "progress_pacer.h"

namespace kestovar::updater {

std::optional<std::uint64_t> ProgressPacer::add(std::uint64_t bytes, Clock::time_point now) {
    pending_ += bytes;
    if (last_report_ && now - *last_report_ < interval_) return std::nullopt;
    last_report_ = now;
    return rest();
}

std::optional<std::uint64_t> ProgressPacer::rest() {
    if (pending_ == 0) return std::nullopt;
    const std::uint64_t bytes = pending_;
    pending_ = 0;
    return bytes;
}

}  // namespace kestovar::updater
