#pragma once

#include "file_io.h"
#include "result.h"
#include "unportable_names.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::zip_utils {

using helpers::FileIdentity;

// One archive entry in the order it will be written.
struct PlannedEntry {
    std::string name;  // relative, "/"-separated; folders without the final "/"
    bool folder = false;
    std::filesystem::path source;
    std::uint64_t size = 0;
    // The file the walk saw; a file read in pieces must still be it. Left empty, it is not checked.
    FileIdentity identity{};
};

struct WalkRules {
    std::optional<std::vector<std::string>> excluded_folders;
    std::optional<std::vector<std::string>> excluded_files;
    // Files never archived: the archive being written (and the one it replaces) when
    // they lie inside the tree.
    std::vector<FileIdentity> skipped_files;
};

using AddEntry = std::function<void(PlannedEntry)>;

// Lists `folder` depth first, in file-system order, handing the entries that are not
// left out to `add` under `prefix`. Fails with the error that stopped the walk. Names that cannot be unpacked
// everywhere fail it with ZipError::names_not_portable once the whole tree is listed, naming them as "names"
// (listed_names of at most max_unportable_groups); no entry is handed on after the first.
Result<void> zip_folders(const std::filesystem::path& folder, const std::string& prefix, const WalkRules& rules,
                         const AddEntry& add);

}  // namespace kestovar::zip_utils
