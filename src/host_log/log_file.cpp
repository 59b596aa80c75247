/*
 * Opens the log file of one run. open_run_log creates the folder, derives the path from the start
 * time and has move_aside rename an oversized file of that name before it opens the path. The
 * rename has to come first: a descriptor opened earlier would follow the old file to its new name.
 * Failures are returned with a text that names the path concerned.
 */
#include "log_file.h"

#include "log_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace kestovar::host_log {
namespace {

Failure describe(const std::filesystem::path& path, std::string_view what, int error) {
    return errno_failure(error, std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

// Renames without replacing: an earlier moved-aside file of the same second keeps its name and a
// counter picks a free one.
Result<void> move_aside(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
    // open_run_log passes the run's start, so the stamp appears twice:
    // "kestovar-2024-05-01_10-00-00_2024-05-01_10-00-00.log", then the same with "_1" before
    // ".log".
    const std::string base = file.stem().string() + "_" + file_time_stamp(now);
    for (int attempt = 0;; ++attempt) {
        std::filesystem::path target = file;
        target.replace_filename(base + (attempt == 0 ? "" : "_" + std::to_string(attempt)) + ".log");
        // The kernel tests for the target and renames in one step, so a file created in between is
        // not overwritten. Only EEXIST leads to another attempt.
        if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return {};
        }
        if (errno != EEXIST) {
            return describe(file, "cannot move aside the log file", errno);
        }
    }
}

}  // namespace

std::filesystem::path run_log_path(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start) {
    return log_folder / ("kestovar-" + file_time_stamp(start) + ".log");
}

Result<OpenedLogFile> open_run_log(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start) {
    std::error_code error;
    std::filesystem::create_directories(log_folder, error);
    if (error) {
        return Failure{"cannot create the log folder " + log_folder.string() + ": " + error.message(), error};
    }

    const std::filesystem::path path = run_log_path(log_folder, start);
    // A file that does not exist yet sets error, which is no failure here: the move is skipped and
    // open creates the file.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > largest_file_size) {
        if (auto moved = move_aside(path, start); !moved.ok()) {
            return std::move(moved).failure();
        }
    }

    // O_APPEND puts each write at the current end, so runs sharing the file do not overwrite each
    // other's lines.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return describe(path, "cannot open the log file", errno);
    }
    return OpenedLogFile{path, helpers::FileDescriptor(fd)};
}

}  // namespace kestovar::host_log
