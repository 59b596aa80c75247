#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kestovar::host_log {

// Ordered from most to least severe.
enum class Level { error, warn, info, debug, trace };

std::string_view level_name(Level level);

// Info and above are written; Debug and Trace are dropped.
bool level_kept(Level level);

// Records of the mDNS responder are too chatty to keep.
bool target_kept(std::string_view target);

// "[%Y-%m-%d][%H:%M:%S.mmm][<coloured level>][KESTOVAR] <message>\n", in local time. The colour
// sequences stay in every target, the file included.
std::string format_line(Level level, std::string_view message, std::chrono::system_clock::time_point when);

// Local time as "%Y-%m-%d_%H-%M-%S", the stamp of log file names.
std::string file_time_stamp(std::chrono::system_clock::time_point when);

}  // namespace kestovar::host_log
