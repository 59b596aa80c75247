#include "copy_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <span>
#include <vector>

#include "contained_path.h"
#include "file_io.h"
#include "host_log.h"
#include "name_rules.h"
#include "text.h"

namespace kestovar::app::copy_utils {
namespace {

using kestovar::helpers::copy_file_bytes;
using kestovar::helpers::errno_text;
using kestovar::helpers::FileDescriptor;
using kestovar::helpers::FileIdentity;
using kestovar::helpers::last_errno_failure;

namespace fs = std::filesystem;

// The host log names this module as the target of its lines; the clone shares the
// sinks of whatever default logger the host has installed.
constexpr std::string_view copy_target = "app::copy_utils";

void copy_error(const std::string& message) { kestovar::host_log::error(message, copy_target); }
void copy_warning(const std::string& message) { kestovar::host_log::warn(message, copy_target); }

std::optional<FileIdentity> identity_of(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

struct ListingCloser {
    void operator()(DIR* listing) const { closedir(listing); }
};
using Listing = std::unique_ptr<DIR, ListingCloser>;

// Each folder of the copy is opened once, and everything in it is reached relative to
// it: a file costs the same at any depth.
struct Level {
    int source;  // the open source folder
    fs::path source_path;
    ContainedPath target;
    int target_fd;         // -1 while the target folder is missing
    std::string relative;  // the source folder below the copied one, "" or ending with "/"
};

struct CopyContext {
    RewriteRules rules;
    // The copied folder with its links resolved; links are followed only while they stay below it.
    fs::path source_root;
    ContainedPath root;
    // The target folder, opened (made when missing) before the first entry goes in.
    std::optional<FileDescriptor> root_fd;
    std::optional<FileIdentity> root_identity;
    // Folders on the way down; a link back to one of them would never end.
    std::vector<FileIdentity> ancestors;
    std::vector<std::string> left_out_folders;
};

bool skipped_by_name(const std::string& name) {
    return is_always_skipped(name) || name.find(".DS_Store") != std::string::npos ||
           (!name.empty() && name.front() == '.') || matches_skipped_pattern(name);
}

// Opens the folder `path` that lies `below` the level's target; where the level's own
// folder is missing, from the root (so that each failure is reported where it happens).
Result<FileDescriptor> open_target_folder(const Level& level, const ContainedPath& path,
                                          std::span<const std::string> below) {
    if (level.target_fd >= 0) return open_folder_below(level.target_fd, below, true);
    return open_folders(path, true);
}

Result<void> copy_file(const Level& level, const char* name, const ContainedPath& target,
                       std::span<const std::string> below) {
    // Without O_NONBLOCK a named pipe would hold the copy at its open until some program wrote to it.
    const FileDescriptor from(::openat(level.source, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const auto pass_over = [&] {
        copy_warning("Skipping " + (level.source_path / name).string() + ": not a regular file");
        return Result<void>();
    };
    // A socket, or a device without its driver, refuses the open itself.
    if (!from.valid() && (errno == ENXIO || errno == ENODEV)) return pass_over();
    if (!from.valid()) return last_errno_failure();
    struct stat source_info {};
    if (::fstat(from.get(), &source_info) != 0) return last_errno_failure();
    if (!S_ISREG(source_info.st_mode)) return pass_over();
    if (below.empty()) return errno_failure(EISDIR, errno_text(EISDIR));
    FileDescriptor parent_owned;
    int parent = level.target_fd;
    if (below.size() > 1 || parent < 0) {
        auto opened = open_target_folder(level, target.parent(), below.first(below.size() - 1));
        if (!opened.ok()) {
            copy_error("Error creating parent directory " + target.parent().full().string() + ": " + opened.error());
            return std::move(opened).failure();
        }
        parent_owned = std::move(opened).value();
        parent = parent_owned.get();
    }
    const char* leaf = below.back().c_str();
    // Emptying the target would empty the source when both are the same file.
    struct stat target_info {};
    if (::fstatat(parent, leaf, &target_info, 0) == 0 &&
        identity_of(from.get()) == FileIdentity{target_info.st_dev, target_info.st_ino}) {
        copy_warning("Skipping " + (level.source_path / name).string() + ": it is its own target");
        return {};
    }
    FileDescriptor to(::openat(parent, leaf, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!to.valid()) return last_errno_failure();
    Result<void> copied;
    if (auto moved = copy_file_bytes(from.get(), to.get()); !moved.ok()) copied = std::move(moved).failure();
    if (::close(to.release()) != 0 && copied.ok()) copied = last_errno_failure();
    return copied;
}

Result<void> copy_level(const Level& level, CopyContext& context);

// A link inside the picked folder must not bring in what lies outside it (a link to the user's keys
// would be copied into the project and packaged). A link that leads nowhere reads nothing.
bool leads_outside(const Level& level, const dirent& entry, const fs::path& source_root) {
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    if (::fstatat(level.source, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode)) return false;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(level.source_path / entry.d_name, error);
    if (error) return true;
    const auto [root_end, unused] =
        std::mismatch(source_root.begin(), source_root.end(), resolved.begin(), resolved.end());
    return root_end != source_root.end();
}

Result<void> copy_subfolder(const Level& level, const char* name, const ContainedPath& target,
                            std::span<const std::string> below, CopyContext& context) {
    FileDescriptor source(::openat(level.source, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!source.valid()) return last_errno_failure();
    const auto identity = identity_of(source.get());
    if (identity && identity == context.root_identity) {
        return {};  // the target lies inside the source: do not copy it into itself
    }
    if (identity &&
        std::find(context.ancestors.begin(), context.ancestors.end(), *identity) != context.ancestors.end()) {
        copy_warning("Skipping folder that links back into the copy: " + (level.source_path / name).string());
        return {};
    }
    auto opened = open_target_folder(level, target, below);
    if (!opened.ok()) copy_error("Error creating directory " + target.full().string() + ": " + opened.error());
    const FileDescriptor target_folder = opened.ok() ? std::move(opened).value() : FileDescriptor();
    if (identity) context.ancestors.push_back(*identity);
    auto copied = copy_level({.source = source.get(),
                              .source_path = level.source_path / name,
                              .target = target,
                              .target_fd = target_folder.get(),
                              .relative = level.relative + name + "/"},
                             context);
    if (identity) context.ancestors.pop_back();
    return copied;
}

// The root target folder is made at the first entry that goes into it, so that an
// empty source leaves nothing behind.
void open_root_target(CopyContext& context, Level& level) {
    if (context.root_fd) return;
    // A root that cannot be made fails each entry's copy, which reports it.
    auto root = open_root(context.root.root, true);
    context.root_fd.emplace(root.ok() ? std::move(root).value() : FileDescriptor());
    if (!context.root_fd->valid()) return;
    level.target_fd = context.root_fd->get();
    context.root_identity = identity_of(level.target_fd);
}

bool left_out(const CopyContext& context, const std::string& folder) {
    return std::find(context.left_out_folders.begin(), context.left_out_folders.end(), folder) !=
           context.left_out_folders.end();
}

bool is_folder(const Level& level, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type == DT_REG) return false;
    // Links are followed: a link to a folder counts as a folder.
    struct stat info {};
    return ::fstatat(level.source, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

Result<void> copy_level(const Level& given, CopyContext& context) {
    Level level = given;
    const int listed = ::dup(level.source);
    Listing listing(listed >= 0 ? ::fdopendir(listed) : nullptr);
    if (!listing) {
        const int error = errno;
        if (listed >= 0) ::close(listed);
        return errno_failure(error, errno_text(error));
    }
    const bool at_root = level.target.components.size() == context.root.components.size();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr) {
            if (errno != 0) return last_errno_failure();
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || skipped_by_name(name)) continue;
        // A newline, an escape or a bidirectional override can make a name pass for another.
        if (kestovar::helpers::has_control_characters(name)) {
            copy_warning("Skipping " + (level.source_path / name).string() + ": its name holds control characters");
            continue;
        }

        const auto entry_target = contain(level.target, rewrite_name(name, context.rules), Separators::slash_only);
        const size_t depth = level.target.components.size();
        // An empty rewritten name (the whole name stripped) is the level's own folder.
        if (!entry_target || entry_target->components.size() < depth ||
            !std::equal(level.target.components.begin(), level.target.components.end(),
                        entry_target->components.begin())) {
            copy_warning("Skipping " + (level.source_path / name).string() +
                         ": its name leads outside the target folder");
            continue;
        }
        if (entry_target->full_length() >= PATH_MAX) {
            copy_warning("Skipping " + (level.source_path / name).string() +
                         ": its target path is longer than the system allows");
            continue;
        }
        if (leads_outside(level, *entry, context.source_root)) {
            copy_warning("Skipping " + (level.source_path / name).string() +
                         ": a link that leads outside the copied folder");
            continue;
        }
        if (at_root) open_root_target(context, level);
        const auto below = std::span(entry_target->components).subspan(depth);
        if (is_folder(level, *entry)) {
            if (is_skipped_folder(name) || left_out(context, level.relative + name + "/")) continue;
            if (auto copied = copy_subfolder(level, entry->d_name, *entry_target, below, context); !copied.ok())
                return copied;
            continue;
        }
        if (auto copied = copy_file(level, entry->d_name, *entry_target, below); !copied.ok()) return copied;
    }
    return {};
}

}  // namespace

Result<bool> copy_folder(const fs::path& source, const fs::path& target,
                         const std::optional<std::string>& path_to_replace,
                         const std::optional<std::string>& bp_folder_name,
                         const std::optional<std::string>& rp_folder_name,
                         const std::vector<std::string>& left_out_folders) {
    struct stat source_info {};
    if (::stat(source.c_str(), &source_info) != 0) {
        copy_warning("Source path does not exist: " + source.string());
        return false;
    }
    const FileDescriptor source_folder(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!source_folder.valid()) return last_errno_failure();
    CopyContext context;
    context.rules = {.path_to_replace = path_to_replace,
                     .bp_folder_name = bp_folder_name,
                     .rp_folder_name = rp_folder_name,
                     .relocate = true};
    context.root = ContainedPath{.root = target};
    std::error_code resolve_error;
    context.source_root = fs::canonical(source, resolve_error);
    if (resolve_error) context.source_root = fs::absolute(source);
    context.ancestors.push_back({source_info.st_dev, source_info.st_ino});
    context.left_out_folders = left_out_folders;
    auto copied = copy_level(
        {.source = source_folder.get(), .source_path = source, .target = context.root, .target_fd = -1}, context);
    if (!copied.ok()) return std::move(copied).failure();
    return true;
}

}  // namespace kestovar::app::copy_utils
