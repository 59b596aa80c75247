#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "left_out_entry.h"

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
    // Folders of the archive ("A/B/") not extracted at all: packs the import does not keep.
    std::vector<std::string> left_out_folders;
};

// Extracts every readable entry of `archive` below `target`. Answers false, writing
// nothing, when the archive cannot be opened or read as a ZIP archive, passes the limits
// of archive_limits.h, or would not fit; and false when an entry holds more than it
// declares, which stops the extraction and removes what it wrote. Other problems with
// single entries go to `errors` and the rest extracts. Nothing is ever written outside
// `target`. The entries passed over for a reason the user should hear of go to `left_out`
// when it is given, in the archive's order.
bool extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                     const ExtractOptions& options, std::ostream& errors,
                     std::vector<LeftOutEntry>* left_out = nullptr);

}  // namespace kestovar::zip_utils
