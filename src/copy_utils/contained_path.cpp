/*
 * Turns relative names into a root plus a list of components, then opens, creates and removes
 * files along that list through folder descriptors. contain() settles ".." on the text alone and
 * touches no file; the open functions then resolve what is left without following links below the
 * root. FolderCache keeps the last parent folder open, so that consecutive files in one folder
 * need a single walk.
 */
#include "contained_path.h"

#include "file_io.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace kestovar::app::copy_utils {
namespace {

using kestovar::helpers::FileDescriptor;

// Keeps empty parts, which contain() drops: "a//b" gives "a", "", "b". The loop runs one step past
// the end to add the last part.
std::vector<std::string_view> split(std::string_view name, Separators separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool at_end = i == name.size();
        const bool separator =
            !at_end && (name[i] == '/' || (separators == Separators::slash_and_backslash && name[i] == '\\'));
        if (at_end || separator) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool has_drive_letter(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

using kestovar::helpers::last_errno_failure;

// Opens the folder of `components[0..count)` below the root, creating missing ones
// when asked; never follows a link below the root.
Result<FileDescriptor> open_folder(const ContainedPath& path, size_t count, bool create) {
    KESTOVAR_TRY(root, open_root(path.root, create));
    if (count == 0) return root;
    return open_folder_below(root.get(), std::span(path.components).first(count), create);
}

}  // namespace

// The root itself may be reached through a link, as O_NOFOLLOW is not set here. Only a missing
// root is created; other errors are returned as they are.
Result<FileDescriptor> open_root(const std::filesystem::path& root, bool create) {
    FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() && errno == ENOENT && create) {
        std::error_code error;
        std::filesystem::create_directories(root, error);
        if (error) return Failure{error.message(), error};
        folder.reset(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder.valid()) return last_errno_failure();
    return folder;
}

namespace {

// A copy of the open folder `base`, for a walk of no components.
Result<FileDescriptor> same_folder(int base) {
    // A duplicate gives the caller a descriptor of its own, so closing it leaves `base` open.
    FileDescriptor folder(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) return last_errno_failure();
    return folder;
}

// The folder, one component after the other, each opened without following a link.
Result<FileDescriptor> walk_below(int base, std::span<const std::string> components, bool create, mode_t mode) {
    if (components.empty()) return same_folder(base);
    FileDescriptor folder;
    for (const auto& component : components) {
        // Each step opens relative to the folder before it, so that folder must stay open until
        // the next one is. `folder` is therefore replaced only after the open succeeded.
        const int from = folder.valid() ? folder.get() : base;
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(from, component.c_str(), flags);
        if (next < 0 && errno == ENOENT && create) {
            // EEXIST means that something with this name appeared in between. The second open
            // decides whether it is a folder and refuses a link.
            if (::mkdirat(from, component.c_str(), mode) != 0 && errno != EEXIST) return last_errno_failure();
            next = ::openat(from, component.c_str(), flags);
        }
        if (next < 0) return last_errno_failure();
        folder.reset(next);
    }
    return folder;
}

}  // namespace

Result<FileDescriptor> open_folder_below(int base, std::span<const std::string> components, bool create) {
    return walk_below(base, components, create, 0777);
}

Result<FileDescriptor> open_folder_beneath(int base, std::span<const std::string> components, bool create,
                                           mode_t mode) {
    std::string relative;
    for (const auto& component : components) {
        // The components are joined into one path for the kernel, where a slash inside one would
        // add levels and ".." would climb. They are refused before anything is opened.
        if (component.empty() || component == "." || component == ".." || component.find('/') != std::string::npos)
            return errno_failure(EINVAL, kestovar::helpers::errno_text(EINVAL));
        relative += relative.empty() ? component : "/" + component;
    }
    if (relative.empty()) return same_folder(base);
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // The kernel refuses a resolution that leaves `base` or meets a symbolic link anywhere on the
    // way.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, base, relative.c_str(), &how, sizeof how);
    if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
    // Without openat2 (older kernels, or a sandbox that forbids it), and to make missing folders: the walk.
    if (errno == ENOSYS || errno == EPERM || (errno == ENOENT && create))
        return walk_below(base, components, create, mode);
    return last_errno_failure();
}

std::filesystem::path ContainedPath::full() const {
    std::filesystem::path result = root;
    for (const auto& component : components) result /= component;
    return result;
}

// The length that full() would have, without building the path. For root "/srv" with "a" and "bc"
// it is 4 + 2 + 3 = 9, the length of "/srv/a/bc".
size_t ContainedPath::full_length() const {
    const std::string& text = root.native();
    size_t length = text.size();
    // As operator/=: a separator goes between two parts unless the first is empty or ends with one.
    bool separator = !text.empty() && text.back() != '/';
    for (const auto& component : components) {
        length += (separator ? 1 : 0) + component.size();
        separator = true;
    }
    return length;
}

// The parent of a path without components is that path itself, so this does not climb above the
// root.
ContainedPath ContainedPath::parent() const {
    ContainedPath result = *this;
    if (!result.components.empty()) result.components.pop_back();
    return result;
}

// `name` is applied on top of the components of `base`, and ".." may also remove those. With base
// "x", "../y" gives "y", while "../../y" finds nothing left to remove and gives no result.
std::optional<ContainedPath> contain(const ContainedPath& base, std::string_view name, Separators separators) {
    const bool archive_syntax = separators == Separators::slash_and_backslash;
    // Backslashes and drive letters have a meaning only in archive syntax. Otherwise "C:a" is an
    // ordinary component.
    if (name.starts_with('/') || (archive_syntax && (name.starts_with('\\') || has_drive_letter(name)))) {
        return std::nullopt;
    }
    ContainedPath result = base;
    for (const auto part : split(name, separators)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (result.components.empty()) return std::nullopt;
            result.components.pop_back();
            continue;
        }
        result.components.emplace_back(part);
    }
    return result;
}

Result<FileDescriptor> open_folders(const ContainedPath& path, bool create) {
    return open_folder(path, path.components.size(), create);
}

Result<void> create_folders(const ContainedPath& path) {
    KESTOVAR_TRY(folder, open_folders(path, true));
    return {};
}

// Gives the descriptor of the parent folder, which the cache keeps owning: it is valid until the
// next walk or reset. `path` needs at least one component, as the depth is one less than their
// number.
Result<int> FolderCache::folder_of(const ContainedPath& path, bool create) {
    const size_t depth = path.components.size() - 1;
    const bool cached = fd_.valid() && root_ == path.root && folder_.size() == depth &&
                        std::equal(folder_.begin(), folder_.end(), path.components.begin());
    if (cached) return fd_.get();
    KESTOVAR_TRY(folder, open_folder(path, depth, create));
    // The cache changes only after the new folder is open, so a failed walk leaves the previous
    // entry intact.
    fd_ = std::move(folder);
    root_ = path.root;
    folder_.assign(path.components.begin(), path.components.begin() + static_cast<std::ptrdiff_t>(depth));
    return fd_.get();
}

CreatedFile FolderCache::create_file(const ContainedPath& path) {
    CreatedFile created;
    if (path.components.empty()) {
        created.error = std::make_error_code(std::errc::is_a_directory);
        return created;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto folder = folder_of(path, true);
        if (!folder.ok()) {
            // Setting both errors marks a failure of the folder; when only the file could not be
            // opened, parent_error stays untouched.
            created.parent_error = created.error = folder.code();
            return created;
        }
        // The last component is not followed if it is a link, and an existing file is emptied.
        created.fd = ::openat(folder.value(), path.components.back().c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (created.fd >= 0) return created;
        created.error = std::error_code(errno, std::generic_category());
        // The kept folder may have been removed since: walk from the root once more.
        if (errno != ENOENT) return created;
        // Without a valid descriptor folder_of misses the cache, so the second attempt walks again
        // and recreates missing folders.
        fd_.reset();
    }
    return created;
}

std::error_code FolderCache::remove_file(const ContainedPath& path) {
    if (path.components.empty()) return std::make_error_code(std::errc::is_a_directory);
    // Missing folders are not created just to remove a file from them.
    const auto folder = folder_of(path, false);
    if (!folder.ok()) return folder.code();
    // With flags 0 unlinkat does not remove folders, and a symbolic link is removed itself, not
    // its target.
    if (::unlinkat(folder.value(), path.components.back().c_str(), 0) != 0) return {errno, std::generic_category()};
    return {};
}

}  // namespace kestovar::app::copy_utils
