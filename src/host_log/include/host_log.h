#pragma once

#include "file_io.h"
#include "log_line.h"
#include "result.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <utility>

namespace kestovar::host_log {

// Target of the host's own records.
inline constexpr std::string_view host_target = "kestovar";

// Writes each kept record as one whole line to the console and to the run's file. Safe from any
// thread: lines of different threads never interleave. A line that cannot be written is lost.
class Logger {
public:
    Logger(int console_fd, helpers::FileDescriptor file) : console_fd_(console_fd), file_(std::move(file)) {}

    void write(Level level, std::string_view target, std::string_view message);

private:
    std::mutex mutex_;
    int console_fd_;
    helpers::FileDescriptor file_;
};

// Starts the host log of this run: standard output and "kestovar-<start>.log" in the log folder.
// Records logged before it are not written. Gives the file's path, or why the file cannot be opened
// (nothing is started then).
Result<std::filesystem::path> init(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start);

// Starts the host log of this run on standard output alone, for a run whose log file cannot be opened.
void init_console_only();

void log(Level level, std::string_view target, std::string_view message);

void error(std::string_view message, std::string_view target = host_target);
void warn(std::string_view message, std::string_view target = host_target);
void info(std::string_view message, std::string_view target = host_target);
void debug(std::string_view message, std::string_view target = host_target);
void trace(std::string_view message, std::string_view target = host_target);

}  // namespace kestovar::host_log
