/*
 * Builds the text of log records and the stamps of file names, and decides which levels and
 * targets are kept. Both format_line and file_time_stamp get their local time through
 * format_local. There is no shared state, and localtime_r fills a caller's buffer, so threads can
 * format at the same time.
 */
#include "log_line.h"

#include <cstdio>
#include <ctime>

namespace kestovar::host_log {
namespace {

// Terminal colour numbers that format_line puts between "ESC[" and "m": red, yellow, bright green,
// blue and cyan. The "0" after the switch is reached only by a value outside the enum.
std::string_view colour_code(Level level) {
    switch (level) {
        case Level::error:
            return "31";
        case Level::warn:
            return "33";
        case Level::info:
            return "92";
        case Level::debug:
            return "34";
        case Level::trace:
            return "36";
    }
    return "0";
}

std::tm local_time(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string format_local(std::chrono::system_clock::time_point when, const char* format) {
    const std::tm local = local_time(when);
    char buffer[64];
    // strftime returns 0 when the text does not fit, which would give an empty string. The longest
    // format used here needs 21 characters.
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

}  // namespace

std::string_view level_name(Level level) {
    switch (level) {
        case Level::error:
            return "ERROR";
        case Level::warn:
            return "WARN";
        case Level::info:
            return "INFO";
        case Level::debug:
            return "DEBUG";
        case Level::trace:
            return "TRACE";
    }
    return "";
}

// Relies on the order of the enum, where a smaller value is more severe. Reordering Level changes
// what is kept.
bool level_kept(Level level) { return level <= Level::info; }

// A prefix match, so a target such as "mdns_sd::daemon" is dropped too.
bool target_kept(std::string_view target) { return !target.starts_with("mdns_sd"); }

std::string format_line(Level level, std::string_view message, std::chrono::system_clock::time_point when) {
    // to_time_t truncates towards the second, so the milliseconds are taken from the same second.
    const auto since_second = when - std::chrono::time_point_cast<std::chrono::seconds>(when);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count();
    char fraction[8];
    // Padded to three digits: 7 ms past the second gives ".007]", which also closes the bracket
    // that the time format below leaves open.
    std::snprintf(fraction, sizeof fraction, ".%03d]", static_cast<int>(millis));

    std::string line = format_local(when, "[%Y-%m-%d][%H:%M:%S");
    line += fraction;
    line += "[\x1b[";
    line += colour_code(level);
    line += 'm';
    line += level_name(level);
    line += "\x1b[0m][KESTOVAR] ";
    line += message;
    line += '\n';
    return line;
}

std::string file_time_stamp(std::chrono::system_clock::time_point when) {
    return format_local(when, "%Y-%m-%d_%H-%M-%S");
}

}  // namespace kestovar::host_log
