#include "zip_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "file_io.h"
#include "host_log.h"
#include "name_rules.h"
#include "part_files.h"
#include "portable_names.h"
#include "text.h"
#include "zip_error.h"

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;

bool listed(const std::optional<std::vector<std::string>>& names, const std::string& name) {
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

bool left_out(const std::string& name, bool folder, const WalkRules& rules) {
    return app::copy_utils::is_always_skipped(name) || listed(rules.excluded_files, name) ||
           (folder && (app::copy_utils::is_skipped_folder(name) || listed(rules.excluded_folders, name)));
}

// A file name may hold "\\", which the archive carries as a separator. The pieces it makes are
// joined without empty or "." ones; a ".." piece would lead outside the archive's root, so such
// a name gives no entry.
std::optional<std::string> entry_name(const std::string& prefix, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string joined = prefix;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string piece = name.substr(start, end - start);
        start = end + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") return std::nullopt;
        joined += (joined.empty() ? "" : "/") + piece;
    }
    if (joined.size() == prefix.size()) return std::nullopt;
    return joined;
}

// "cannot list <path>: <errno text>", with that errno.
Failure walk_failure(const char* what, const std::string& path, int error) {
    return errno_failure(error, what + path + ": " + kestovar::helpers::errno_text(error));
}

struct ListingCloser {
    void operator()(DIR* listing) const { closedir(listing); }
};

// What the walk has seen so far: the folders it is inside, every name it has given an entry, and the names
// that cannot be unpacked everywhere.
struct Walked {
    std::vector<FileIdentity> ancestors;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> first_with_key;
    std::unordered_map<std::string, std::size_t> group_of_key;
    std::vector<UnportableNames> unportable;
    bool any_unportable = false;

    // Distinct names on disk can give one entry name ("a\\b" beside "a/b"): readers would disagree on it.
    Result<void> claim(const std::string& entry, const std::string& path) {
        if (names.insert(entry).second) return {};
        return Failure{"the name of " + path + " is archived as " + entry + ", which another entry already is",
                       ZipError::name_taken};
    }

    // Whether the entry, whose own name is the part of it after `prefix`, unpacks everywhere as itself.
    bool portable(const std::string& entry, const std::string& prefix) {
        const std::string_view own = std::string_view(entry).substr(prefix.empty() ? 0 : prefix.size() + 1);
        for (std::size_t start = 0; start <= own.size();) {
            const std::size_t end = std::min(own.find('/', start), own.size());
            if (is_reserved_on_windows(own.substr(start, end - start))) return refuse({entry});
            start = end + 1;
        }
        const std::string key = portable_key(entry);
        const auto [first, unique] = first_with_key.try_emplace(key, entry);
        if (unique) return true;
        if (const auto group = group_of_key.find(key); group != group_of_key.end()) {
            unportable[group->second].push_back(entry);
            return false;
        }
        if (unportable.size() < max_unportable_groups) group_of_key.emplace(key, unportable.size());
        return refuse({first->second, entry});
    }

private:
    bool refuse(UnportableNames group) {
        any_unportable = true;
        if (unportable.size() < max_unportable_groups) unportable.push_back(std::move(group));
        return false;
    }
};

// Each folder is opened once and its entries are looked at relative to it, so the walk
// costs the same at any depth.
Result<void> walk(int folder_fd, const std::string& folder, const std::string& prefix, const WalkRules& rules,
                  Walked& walked_so_far, const AddEntry& add) {
    const int listed = ::dup(folder_fd);
    const std::unique_ptr<DIR, ListingCloser> listing(listed >= 0 ? ::fdopendir(listed) : nullptr);
    if (!listing) {
        const int error = errno;
        if (listed >= 0) ::close(listed);
        return walk_failure("cannot list ", folder, error);
    }
    for (;;) {
        errno = 0;
        const dirent* found = ::readdir(listing.get());
        if (found == nullptr) {
            if (errno != 0) return walk_failure("cannot list ", folder, errno);
            return {};
        }
        const std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::fstatat(folder_fd, found->d_name, &info, 0) != 0) {
            return walk_failure("cannot read ", path, errno);
        }
        const bool is_folder = S_ISDIR(info.st_mode);
        if (left_out(name, is_folder, rules)) continue;
        const FileIdentity identity{info.st_dev, info.st_ino};
        const std::optional<std::string> named = entry_name(prefix, name);
        if (!named) return Failure{"the name of " + path + " would lead outside the archive", ZipError::name_outside};
        const std::string& entry = *named;
        if (!is_folder && !S_ISREG(info.st_mode)) {
            // A named pipe would hold its reader at the open; no pipe, socket or device is content of the tree.
            kestovar::host_log::warn("Skipping " + path + ": not a regular file", "zip_utils");
            continue;
        }
        if (!is_folder) {
            // A killed run's part file is no content of the tree.
            if (is_part_file_name(name) || std::find(rules.skipped_files.begin(), rules.skipped_files.end(),
                                                     identity) != rules.skipped_files.end()) {
                continue;
            }
            if (auto claimed = walked_so_far.claim(entry, path); !claimed.ok()) return claimed;
            // Once the archive cannot be written, the rest of the tree is only listed for its names.
            if (!walked_so_far.portable(entry, prefix) || walked_so_far.any_unportable) continue;
            add({.name = entry,
                 .folder = false,
                 .source = path,
                 .size = static_cast<std::uint64_t>(info.st_size),
                 .identity = identity});
            continue;
        }
        std::vector<FileIdentity>& ancestors = walked_so_far.ancestors;
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
            return Failure{"the folder link " + path + " leads back into the tree", ZipError::folder_loop};
        }
        const kestovar::helpers::FileDescriptor inner(
            ::openat(folder_fd, found->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!inner.valid()) return walk_failure("cannot list ", path, errno);
        if (auto claimed = walked_so_far.claim(entry, path); !claimed.ok()) return claimed;
        // The contents of a folder that clashes would all clash too: the folder names them.
        if (!walked_so_far.portable(entry, prefix)) continue;
        if (!walked_so_far.any_unportable) add({.name = entry, .folder = true, .source = path});
        ancestors.push_back(identity);
        auto walked = walk(inner.get(), path, entry, rules, walked_so_far, add);
        ancestors.pop_back();
        if (!walked.ok()) return walked;
    }
}

}  // namespace

Result<void> zip_folders(const fs::path& folder, const std::string& prefix, const WalkRules& rules,
                         const AddEntry& add) {
    // The page passes the work tree with a final separator; entry sources need none twice.
    std::string root = folder.string();
    while (root.size() > 1 && root.ends_with('/')) root.pop_back();
    const kestovar::helpers::FileDescriptor root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd.valid()) return walk_failure("cannot list ", root, errno);
    Walked walked;
    struct stat info {};
    if (::fstat(root_fd.get(), &info) == 0) walked.ancestors.push_back({info.st_dev, info.st_ino});
    KESTOVAR_CHECK(walk(root_fd.get(), root, prefix, rules, walked, add));
    if (!walked.any_unportable) return {};
    const std::string listed = kestovar::helpers::to_valid_utf8(listed_names(walked.unportable));
    return Failure{"names that cannot be unpacked on every system: " + listed, ZipError::names_not_portable}.naming(
        "names", listed);
}

}  // namespace kestovar::zip_utils
