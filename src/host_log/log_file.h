#pragma once

#include "file_io.h"
#include "result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestovar::host_log {

// A file that is larger than this when a run starts is moved aside; during a run it grows freely.
inline constexpr std::uintmax_t largest_file_size = 10'000'000;

struct OpenedLogFile {
    std::filesystem::path path;
    helpers::FileDescriptor file;  // opened for appending
};

// "kestovar-<local %Y-%m-%d_%H-%M-%S of start>.log" in the folder.
std::filesystem::path run_log_path(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start);

// Creates the folder with its parents, moves an oversized file of this run's name aside to
// "<name>_<local time>.log" (never over an existing file), then opens the file for appending, so that
// two runs started within one second share it.
Result<OpenedLogFile> open_run_log(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start);

}  // namespace kestovar::host_log
