#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive_reader.h"
#include "contained_path.h"
#include "left_out_entry.h"
#include "free_space.h"
#include "name_rules.h"

namespace kestovar::zip_utils {

// One entry of the archive on its way to the target.
struct EntryWork {
    const ArchiveEntry* entry = nullptr;
    std::string name;                                    // decoded, for the messages
    std::optional<app::copy_utils::ContainedPath> path;  // none: passed over
    bool folder = false;
    // Set when the entry was passed over for a reason the user is told.
    std::optional<LeftOutReason> left_out;
};

// The entries an extraction takes: those whose decoded names begin with `below`, hold
// none of the texts of `left_out` and lie in none of the folders of `left_out_folders`
// (each ending with "/", named from the archive's top).
struct EntrySelection {
    std::optional<std::string> below;
    std::vector<std::string> left_out;
    std::vector<std::string> left_out_folders;

    bool takes(const std::string& name) const;
};

// Decides where an entry goes, or that it is passed over (with a line in `report`
// where the reason is worth telling, and `left_out` set where the user is told): NUL or
// control characters in the name, macOS leftovers, a name leading outside, a path over
// the system's limit, a link.
EntryWork plan_entry(const ArchiveEntry& entry, const app::copy_utils::RewriteRules& rules,
                     const app::copy_utils::ContainedPath& root, std::string& report,
                     const EntrySelection& selection = {});

// Whether two entries meet on disk (the same file twice, or a file where another
// needs a folder): their order then decides the result, so they must run in order.
bool entries_meet(const std::vector<EntryWork>& works);

// What the entries that are not passed over write.
SpaceNeed space_needed(const std::vector<EntryWork>& works);

}  // namespace kestovar::zip_utils
