#pragma once

#include <string>

namespace kestovar::commands {

// The desktop launcher that opens a path with its default application.
#ifdef __APPLE__
inline constexpr const char* default_launcher = "/usr/bin/open";
#else
inline constexpr const char* default_launcher = "xdg-open";
#endif

// Runs `launcher` with the path as its one argument (no shell; standard streams on
// /dev/null) and waits for it. True when it started and exited with status 0.
bool open_something(const std::string& launcher, const std::string& path);

}  // namespace kestovar::commands
