#pragma once

#include "shell.h"

#include <chrono>

namespace kestovar::shell {

// "log": the host log, set up when the shell builds the application, and the page's records written to it.
Plugin make_log_plugin(std::chrono::system_clock::time_point start);

}  // namespace kestovar::shell
