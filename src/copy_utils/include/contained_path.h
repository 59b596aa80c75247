#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_io.h"

namespace kestovar::app::copy_utils {

// A path below a root folder, kept as its components so that nothing built from
// outside input can name a place outside the root.
struct ContainedPath {
    std::filesystem::path root;
    std::vector<std::string> components;

    std::filesystem::path full() const;
    // The length of full() without building it: a long list of entries checks every one.
    size_t full_length() const;
    ContainedPath parent() const;
};

enum class Separators { slash_only, slash_and_backslash };

// Appends `name` to `base`, resolving "." and "..". Answers nothing when the name is
// absolute, its ".." components climb above the root, or (archive names, where "\"
// separates too) it starts with a drive letter.
std::optional<ContainedPath> contain(const ContainedPath& base, std::string_view name, Separators separators);

using kestovar::helpers::FileDescriptor;

// Opens `root` as a folder, creating it with its parents when asked (links followed:
// the root is the caller's). Fails with the errno of the open or of making a folder.
Result<FileDescriptor> open_root(const std::filesystem::path& root, bool create);

// Opens the folder `components` below the open folder `base`, creating the missing
// ones when asked and never following a link. Fails with the errno of the step that failed.
Result<FileDescriptor> open_folder_below(int base, std::span<const std::string> components, bool create);

// As open_folder_below, in one step where the kernel has openat2 (RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS): no
// component may be a link, and none may lead above `base`. Missing folders are made with `mode` when asked.
// A link on the way fails with ELOOP (or EXDEV).
Result<FileDescriptor> open_folder_beneath(int base, std::span<const std::string> components, bool create,
                                           mode_t mode = 0777);

// Opens the folder `path`, creating it and the missing folders on the way when asked;
// links are followed for the root only.
Result<FileDescriptor> open_folders(const ContainedPath& path, bool create);

// Creates the root (following links, it is the caller's) and then every component
// below it without following links, so an existing link inside the root cannot
// redirect the writing elsewhere.
Result<void> create_folders(const ContainedPath& path);

struct CreatedFile {
    int fd = -1;
    std::error_code parent_error;  // the missing folders could not be made
    std::error_code error;         // the file could not be made (the parent error, if any)
};

// Creates files below a root as create_file() would, keeping the folder of the last
// one open: the next file of that folder needs no walk from the root.
class FolderCache {
public:
    // Creates the missing folders and then creates or empties the file at `path` (rw
    // for all, less the umask). Links are not followed below the root.
    CreatedFile create_file(const ContainedPath& path);
    // Removes the file at `path`, not following links below the root.
    std::error_code remove_file(const ContainedPath& path);

private:
    // The open folder of the file at `path`, held by the cache.
    Result<int> folder_of(const ContainedPath& path, bool create);

    std::filesystem::path root_;
    std::vector<std::string> folder_;
    FileDescriptor fd_;
};

}  // namespace kestovar::app::copy_utils
