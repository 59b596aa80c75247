#pragma once

#include "access_policy.h"
#include "file_io.h"
#include "result.h"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestovar::shell {

// A change the page asked for, as it was checked: the path with its links resolved, the scope's folder that
// lets it in, and the path as the page gave it, for messages.
struct PlaceInScope {
    std::filesystem::path root;
    std::filesystem::path resolved;
    std::string shown;
};

// For a write, a link at the end of `checked` is followed (the bytes land where it points); for mkdir,
// remove and rename the entry itself is meant. Refused with "forbidden path: …" unless the scope lets it in.
Result<PlaceInScope> place_in_scope(const FsScope& scope, const std::vector<Grant>& grants,
                                    const std::filesystem::path& checked, bool follow_last_link);

// The folder that holds the entry, opened beneath the scope's folder without following a link at any step, and
// the entry's name there: a folder swapped for a link after the check cannot lead the change out of the scope.
struct OpenedPlace {
    helpers::FileDescriptor folder;
    std::string name;
};

// `make_folders` creates the missing folders on the way with `mode`. A link on the way is refused as
// "forbidden path: …"; other failures carry the system's text.
Result<OpenedPlace> open_place(const PlaceInScope& place, bool make_folders = false, mode_t mode = 0777);

}  // namespace kestovar::shell
