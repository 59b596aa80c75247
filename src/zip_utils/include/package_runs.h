#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "file_io.h"
#include "result.h"

namespace kestovar::zip_utils {

// The folder of the data folder in which each packaging run keeps its record while it runs.
inline constexpr std::string_view package_runs_folder_name = "Packaging runs";

// A running packaging run's record: it names the folder and the part file the run writes there, so that the next
// start finds what a killed run left in the user's folder. The run holds it locked while it lives.
struct PackageRunRecord {
    helpers::FileDescriptor file;
    std::filesystem::path path;

    PackageRunRecord() = default;
    PackageRunRecord(PackageRunRecord&&) noexcept = default;
    PackageRunRecord& operator=(PackageRunRecord&&) noexcept = default;
    // Removes the record: the run has ended, its part file renamed into place or removed.
    ~PackageRunRecord();
};

// Records, in `records_folder` (made when missing), that a run is about to create the part file `part_name` in
// `folder`, open as `folder_fd`. Fails with the errno of the step that failed.
Result<PackageRunRecord> start_package_run_record(const std::filesystem::path& records_folder,
                                                  const std::filesystem::path& folder, int folder_fd,
                                                  std::string_view part_name);

// Adds the identity of the part file, once created, so that only that file is ever taken for it.
void record_part_file(PackageRunRecord& record, int part_fd);

// Removes the part files that runs which no longer live recorded, and their records. A part file is removed only
// when the recorded folder's path still leads to the same folder and its name there to a regular file that is the
// recorded one (or, when the run ended before recording it, one of this user's), which no run holds.
std::size_t remove_killed_package_runs(const std::filesystem::path& records_folder);

}  // namespace kestovar::zip_utils
