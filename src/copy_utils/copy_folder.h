#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestovar::app::copy_utils {

// Ended by an I/O error (`io_error` set), or ran with `copied` true when the walk
// reached its end and false when the source did not exist.
struct CopyOutcome {
    bool copied = false;
    std::optional<std::string> io_error;
};

// Copies the folder `source` into `target`, leaving out the skipped names and
// rewriting every name at every depth (prefix strip, pack-folder relocation).
// No rewritten name can place a file outside `target`.
CopyOutcome copy_folder(const std::filesystem::path& source, const std::filesystem::path& target,
                        const std::optional<std::string>& path_to_replace,
                        const std::optional<std::string>& bp_folder_name,
                        const std::optional<std::string>& rp_folder_name);

}  // namespace kestovar::app::copy_utils
