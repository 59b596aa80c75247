#pragma once

#include <string>
#include <string_view>

namespace kestovar::shell {

// Notes that start-up has finished the step `name` (a literal); from the main thread only.
void mark_startup_step(std::string_view name);

// The steps noted so far, each with its time since the process started: "name 12 ms, ...".
std::string startup_steps_text(double process_start_epoch_ms);

// The main thread's processor time at each step, from the process's start: "name 9 ms, ...".
std::string startup_steps_cpu_text();

}  // namespace kestovar::shell
