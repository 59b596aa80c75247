#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace app::copy_utils {

// A path below a root folder, kept as its components so that nothing built from
// outside input can name a place outside the root.
struct ContainedPath {
    std::filesystem::path root;
    std::vector<std::string> components;

    std::filesystem::path full() const;
    ContainedPath parent() const;
};

enum class Separators { slash_only, slash_and_backslash };

// Appends `name` to `base`, resolving "." and "..". Answers nothing when the name is
// absolute, its ".." components climb above the root, or (archive names, where "\"
// separates too) it starts with a drive letter.
std::optional<ContainedPath> contain(const ContainedPath& base, std::string_view name, Separators separators);

// Creates the root (following links, it is the caller's) and then every component
// below it without following links, so an existing link inside the root cannot
// redirect the writing elsewhere.
std::error_code create_folders(const ContainedPath& path);

struct CreatedFile {
    int fd = -1;
    std::error_code parent_error;  // the missing folders could not be made
    std::error_code error;         // the file could not be made (the parent error, if any)
};

// Creates the missing folders and then creates or empties the file at `path` (rw for
// all, less the umask). Links are not followed below the root.
CreatedFile create_file(const ContainedPath& path);

// Removes the file at `path`, not following links below the root.
std::error_code remove_file(const ContainedPath& path);

}  // namespace app::copy_utils
