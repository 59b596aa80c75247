#pragma once

#include "result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::app::copy_utils {

// Copies the folder `source` into `target`, leaving out the skipped names and
// rewriting every name at every depth (prefix strip, pack-folder relocation).
// No rewritten name can place a file outside `target`; names holding control characters
// and the folders of `left_out_folders` ("A/B/", relative to `source`) are not copied.
// Fails with the I/O error that ended it; true when the walk reached its end, false when
// the source did not exist.
Result<bool> copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                         const std::optional<std::string>& path_to_replace,
                         const std::optional<std::string>& bp_folder_name,
                         const std::optional<std::string>& rp_folder_name,
                         const std::vector<std::string>& left_out_folders = {});

}  // namespace kestovar::app::copy_utils
