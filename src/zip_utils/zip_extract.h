#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::zip_utils {

struct ExtractOptions {
    bool delete_file = false;
    std::optional<std::string> path_to_replace;
    // Moving the pack folders under "behavior_packs/" and "resource_packs/" (add-on extraction).
    bool relocate = false;
    std::optional<std::string> bp_folder_name;
    std::optional<std::string> rp_folder_name;
    // Only the entries whose names begin with this text, and none holding a text of `left_out`.
    std::optional<std::string> entries_below;
    std::vector<std::string> left_out;
};

// Extracts every readable entry of `archive` below `target`. Answers false, writing
// nothing, when the archive cannot be opened or read as a ZIP archive, passes the limits
// of archive_limits.h, or would not fit; and false when an entry holds more than it
// declares, which stops the extraction and removes what it wrote. Other problems with
// single entries go to `errors` and the rest extracts. Nothing is ever written outside
// `target`.
bool extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                     const ExtractOptions& options, std::ostream& errors);

}  // namespace kestovar::zip_utils
