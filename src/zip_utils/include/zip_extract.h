#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "left_out_entry.h"
#include "result.h"
#include "zip_error.h"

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

// An archive open for reading.
struct ArchiveFile {
    std::filesystem::path path;
    helpers::FileDescriptor fd;
};

// Opens `archive` for reading; fails with the errno of the open.
Result<ArchiveFile> open_archive(const std::filesystem::path& archive);

// Extracts every entry of `archive` below `target`. Fails, writing nothing, when the archive
// cannot be read as a ZIP archive, passes the limits of archive_limits.h, or would not fit
// ("Not extracting <archive>: <why>", the reason a ZipError); and when an entry is damaged,
// encrypted, holds more than it declares, or cannot be written, which stops the extraction
// and removes what it wrote ("Stopped extracting <archive>: ...", the entry's code, naming the
// "entry"). Both go to the host log as well. Problems with single entries are reported to
// `reports` as they are met. Nothing is ever written outside `target`. The entries passed
// over for a reason the user should hear of (a name that cannot be written, a decoder's memory
// limit, an unknown method) go to `left_out` when it is given, in the archive's order.
Result<void> extract_archive(ArchiveFile archive, const std::filesystem::path& target, const ExtractOptions& options,
                             std::ostream& reports, std::vector<LeftOutEntry>* left_out = nullptr);

}  // namespace kestovar::zip_utils
