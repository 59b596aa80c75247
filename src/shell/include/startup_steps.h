#pragma once

#include <string>
#include <string_view>

namespace kestovar::shell {

// Notes that start-up has finished the step `name` (a literal); from the main thread only.
void mark_startup_step(std::string_view name);

// The steps noted so far, each with its time since the process started: "name 12 ms, ...".
std::string startup_steps_text(double process_start_epoch_ms);

}  // namespace kestovar::shell
