#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestovar::zip_utils {

// An archive is written as a part file beside its final place and renamed over it
// once complete: "<archive name>.<12 hex digits>.part", the archive name shortened
// where the whole would pass the file-system limit.
std::string part_file_name(std::string_view archive_name);

// Whether `name` is a part file of any archive.
bool is_part_file_name(std::string_view name);

// Whether `name` is a part file of the archive named `archive_name`.
bool is_part_file_of(std::string_view name, std::string_view archive_name);

// Removes the part files of `archive` that no run holds any more (left by a run that
// was killed). A running one keeps its part file locked.
void remove_stale_part_files(const std::filesystem::path& archive);

}  // namespace kestovar::zip_utils
