#include "copy_folder.h"

#include <fcntl.h>
#include "host_log.h"
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "contained_path.h"
#include "name_rules.h"

namespace app::copy_utils {
namespace {

namespace fs = std::filesystem;

// The host log names this module as the target of its lines; the clone shares the
// sinks of whatever default logger the host has installed.
constexpr std::string_view copy_target = "app::copy_utils";

void copy_error(const std::string& message) { kestovar::host_log::error(message, copy_target); }
void copy_warning(const std::string& message) { kestovar::host_log::warn(message, copy_target); }

std::string error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

struct CopyContext {
    RewriteRules rules;
    // The copied folder with its links resolved; links are followed only while they stay below it.
    fs::path source_root;
    fs::path target_root_path;
    // Known once the target exists; it may be created by the copy itself.
    std::optional<FileIdentity> target_root;
    // Folders on the way down; a link back to one of them would never end.
    std::vector<FileIdentity> ancestors;
};

bool skipped_by_name(const std::string& name) {
    return is_always_skipped(name) || name.find(".DS_Store") != std::string::npos ||
           (!name.empty() && name.front() == '.') || matches_skipped_pattern(name);
}

// Moves the bytes through the kernel where it can, through a buffer otherwise.
std::optional<std::string> copy_bytes(int from, int to) {
    for (;;) {
        const ssize_t moved = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (moved == 0) return std::nullopt;
        if (moved > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;
        return error_text(errno);
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0) return std::nullopt;
        if (got < 0) {
            if (errno == EINTR) continue;
            return error_text(errno);
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return error_text(errno);
            }
            done += put;
        }
    }
}

std::optional<std::string> copy_file(const fs::path& source, const ContainedPath& target) {
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return error_text(errno);
    // Emptying the target would empty the source when both are the same file.
    struct stat source_info {};
    struct stat target_info {};
    if (::fstat(from, &source_info) == 0 && ::stat(target.full().c_str(), &target_info) == 0 &&
        source_info.st_dev == target_info.st_dev && source_info.st_ino == target_info.st_ino) {
        ::close(from);
        copy_warning("Skipping " + source.string() + ": it is its own target");
        return std::nullopt;
    }
    const CreatedFile created = create_file(target);
    if (created.parent_error) {
        copy_error("Error creating parent directory " + target.parent().full().string() + ": " +
                   created.parent_error.message());
    }
    const int to = created.fd;
    if (to < 0) {
        ::close(from);
        return created.error.message();
    }
    auto failure = copy_bytes(from, to);
    ::close(from);
    if (::close(to) != 0 && !failure) failure = error_text(errno);
    return failure;
}

CopyOutcome copy_level(const fs::path& source, const ContainedPath& target, CopyContext& context);

// A link inside the picked folder must not bring in what lies outside it (a link to the user's keys
// would be copied into the project and packaged). A link that leads nowhere reads nothing.
bool leads_outside(const fs::path& entry, const fs::path& source_root) {
    struct stat info {};
    if (::lstat(entry.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(entry, error);
    if (error) return true;
    const auto [root_end, unused] = std::mismatch(source_root.begin(), source_root.end(), resolved.begin(), resolved.end());
    return root_end != source_root.end();
}

CopyOutcome copy_subfolder(const fs::path& source, const FileIdentity& identity, const ContainedPath& target,
                           CopyContext& context) {
    if (!context.target_root) {
        struct stat info {};
        if (::stat(context.target_root_path.c_str(), &info) == 0) context.target_root = {info.st_dev, info.st_ino};
    }
    if (context.target_root == identity) {
        return {.copied = true};  // the target lies inside the source: do not copy it into itself
    }
    if (std::find(context.ancestors.begin(), context.ancestors.end(), identity) != context.ancestors.end()) {
        copy_warning("Skipping folder that links back into the copy: " + source.string());
        return {.copied = true};
    }
    if (const auto error = create_folders(target)) {
        copy_error("Error creating directory " + target.full().string() + ": " + error.message());
    }
    context.ancestors.push_back(identity);
    auto outcome = copy_level(source, target, context);
    context.ancestors.pop_back();
    return outcome;
}

CopyOutcome copy_level(const fs::path& source, const ContainedPath& target, CopyContext& context) {
    std::error_code error;
    fs::directory_iterator listing(source, error);
    if (error) return {.io_error = error.message()};
    for (const fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) return {.io_error = error.message()};
        const fs::path entry = listing->path();
        const std::string name = entry.filename().string();
        if (skipped_by_name(name)) continue;

        const std::string rewritten = rewrite_name(name, context.rules);
        const auto entry_target = contain(target, rewritten, Separators::slash_only);
        if (!entry_target) {
            copy_warning("Skipping " + entry.string() + ": its name leads outside the target folder");
            continue;
        }
        if (leads_outside(entry, context.source_root)) {
            copy_warning("Skipping " + entry.string() + ": a link that leads outside the copied folder");
            continue;
        }
        struct stat info {};
        if (::stat(entry.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            if (is_skipped_folder(name)) continue;
            auto outcome = copy_subfolder(entry, {info.st_dev, info.st_ino}, *entry_target, context);
            if (outcome.io_error) return outcome;
            continue;
        }
        if (auto failure = copy_file(entry, *entry_target)) return {.io_error = std::move(failure)};
    }
    if (error) return {.io_error = error.message()};
    return {.copied = true};
}

}  // namespace

CopyOutcome copy_folder(const fs::path& source, const fs::path& target,
                        const std::optional<std::string>& path_to_replace,
                        const std::optional<std::string>& bp_folder_name,
                        const std::optional<std::string>& rp_folder_name) {
    struct stat source_info {};
    if (::stat(source.c_str(), &source_info) != 0) {
        copy_warning("Source path does not exist: " + source.string());
        return {.copied = false};
    }
    CopyContext context{.rules = {.path_to_replace = path_to_replace,
                                  .bp_folder_name = bp_folder_name,
                                  .rp_folder_name = rp_folder_name,
                                  .relocate = true}};
    context.target_root_path = target;
    std::error_code resolve_error;
    context.source_root = fs::canonical(source, resolve_error);
    if (resolve_error) context.source_root = fs::absolute(source);
    context.ancestors.push_back({source_info.st_dev, source_info.st_ino});
    return copy_level(source, ContainedPath{.root = target}, context);
}

}  // namespace app::copy_utils
