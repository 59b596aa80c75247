#pragma once

#include <optional>

namespace kestovar::shell {

// When this process started, in milliseconds since the epoch (the kernel counts it in clock ticks since boot,
// so it is as exact as 10 ms); nothing when /proc cannot tell.
std::optional<double> process_start_epoch_ms();

}  // namespace kestovar::shell
