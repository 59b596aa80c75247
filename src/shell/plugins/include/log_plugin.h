#pragma once

#include "shell.h"

#include <chrono>
#include <string_view>

namespace kestovar::shell {

// The event that carries host log records ({level, message}) to the page; warn is level 4 of trace 1 to error 5.
inline constexpr std::string_view host_log_event = "log://log";
inline constexpr int host_log_warn_level = 4;

// "log": the host log, set up when the shell builds the application, and the page's records written to it.
// When the log file cannot be opened the run goes on: the log goes to standard output only, and a warning
// says so on standard error, in the host log and to the page.
Plugin make_log_plugin(std::chrono::system_clock::time_point start);

}  // namespace kestovar::shell
