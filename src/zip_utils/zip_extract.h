#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace kestovar::zip_utils {

struct ExtractOptions {
    bool delete_file = false;
    std::optional<std::string> path_to_replace;
    // Moving the pack folders under "behavior_packs/" and "resource_packs/" (add-on extraction).
    bool relocate = false;
    std::optional<std::string> bp_folder_name;
    std::optional<std::string> rp_folder_name;
};

// Extracts every readable entry of `archive` below `target`. Answers false only when
// the archive cannot be opened or read as a ZIP archive; problems with single entries
// go to `errors` and the rest extracts. Nothing is ever written outside `target`.
bool extract_archive(const std::filesystem::path& archive, const std::filesystem::path& target,
                     const ExtractOptions& options, std::ostream& errors);

}  // namespace kestovar::zip_utils
