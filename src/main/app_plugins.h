#pragma once

#include "client.h"
#include "shell.h"

#include <chrono>
#include <string>

namespace kestovar::app {

// "shell": opens http, https, mailto and tel addresses with the desktop launcher.
kestovar::shell::Plugin make_shell_open_plugin(std::string launcher);

// "log": the host log, set up when the shell builds the application.
kestovar::shell::Plugin make_log_plugin(std::chrono::system_clock::time_point start);

// "sentry": envelopes and breadcrumbs of the page's crash reporter, and the reporter script itself.
kestovar::shell::Plugin make_crash_bridge_plugin(kestovar::crash_report::Client& client);

// "updater": check, and download and install with progress events.
kestovar::shell::Plugin make_updater_plugin();

// True for the addresses the shell open command accepts.
bool is_openable_address(std::string_view address);

}  // namespace kestovar::app
