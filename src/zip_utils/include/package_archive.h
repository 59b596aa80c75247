#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "deflate_settings.h"

namespace kestovar::zip_utils {

struct PackageRequest {
    std::filesystem::path folder;
    std::filesystem::path archive;
    std::optional<std::vector<std::string>> excluded_folders;
    std::optional<std::vector<std::string>> excluded_files;
};

// Zips `folder` into `archive`. The archive is written beside its final place and
// renamed over it only once complete, so a failed run leaves an existing archive as it
// was. `out` receives the two opening failures, `errors` every later one.
bool package_folder(const PackageRequest& request, std::ostream& out, std::ostream& errors,
                    const DeflateSettings& settings = {});

}  // namespace kestovar::zip_utils
