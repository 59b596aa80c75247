#pragma once

#include "client.h"

#include <string_view>

namespace kestovar::crash_report {

inline constexpr int fatal_exit_code = 101;

// Prints the message on standard error and hands it to the client (when there is one) without waiting.
void report_fatal_error(Client* client, std::string_view message);

// A fatal error: reported as above, then the process waits up to the client's shutdown time-out and exits with 101.
[[noreturn]] void exit_with_fatal_error(Client* client, std::string_view message);

// Turns an uncaught exception or std::terminate on any thread into a fatal error reported through the client.
void install_fatal_error_handler(Client& client);

}  // namespace kestovar::crash_report
