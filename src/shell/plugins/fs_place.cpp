/*
 * Turns a path that passed the scope check into an open folder and a name in it, in two steps.
 * place_in_scope resolves links and picks the scope folder that lets the result in; open_place
 * then opens the parent beneath that folder and splits off the last component. The caller acts on
 * that pair with the *at system calls, so the whole path is not looked up again.
 */
#include "fs_place.h"

#include "contained_path.h"
#include "fs_files.h"

#include <fcntl.h>

#include <cerrno>

namespace kestovar::shell {
namespace {

namespace fs = std::filesystem;

// The components of `path` below `folder`; nothing when it does not lie there.
std::optional<std::vector<std::string>> below(const fs::path& path, const fs::path& folder) {
    auto at = path.begin();
    for (const auto& part : folder) {
        if (part.empty()) continue;  // a trailing separator
        // Whole components are compared, so /a/bc does not lie below /a/b.
        if (at == path.end() || *at != part) return std::nullopt;
        ++at;
    }
    std::vector<std::string> parts;
    for (; at != path.end(); ++at)
        if (!at->empty()) parts.push_back(at->string());
    return parts;
}

}  // namespace

Result<PlaceInScope> place_in_scope(const FsScope& scope, const std::vector<Grant>& grants, const fs::path& checked,
                                    bool follow_last_link) {
    const std::string shown = checked.string();
    fs::path entry = checked.lexically_normal();
    // A trailing separator leaves an empty last component: /a/b/ becomes /a/b here, so the name
    // used below is b.
    if (entry.filename().empty()) entry = entry.parent_path();
    fs::path resolved = follow_last_link ? resolved_for_check(entry) : resolved_for_check(entry.parent_path());
    if (resolved.empty()) return forbidden_path_failure(shown);
    // Only the parent was resolved, so a link at the end stays the entry to act on.
    if (!follow_last_link) resolved /= entry.filename();
    fs::path root = scope.folder_allowing(resolved, grants);
    if (root.empty()) return forbidden_path_failure(shown);
    return PlaceInScope{std::move(root), std::move(resolved), shown};
}

Result<OpenedPlace> open_place(const PlaceInScope& place, bool make_folders, mode_t mode) {
    auto parts = below(place.resolved, place.root);
    if (!parts) return forbidden_path_failure(place.shown);
    OpenedPlace opened;
    if (parts->empty()) {
        // The scope's folder itself: its parent is the user's, not the scope's.
        opened.folder.reset(::open(place.root.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!opened.folder.valid()) return errno_failure_on(errno, place.shown);
        opened.name = place.root.filename().string();
        return opened;
    }
    // With root /a and resolved /a/b/c, c becomes the name and only b is left to walk.
    opened.name = std::move(parts->back());
    parts->pop_back();
    auto root = app::copy_utils::open_root(place.root, make_folders);
    auto folder = root.ok() ? app::copy_utils::open_folder_beneath(root.value().get(), *parts, make_folders, mode)
                            : std::move(root);
    if (folder.ok()) {
        opened.folder = std::move(folder).value();
        return opened;
    }
    const int error = folder.code().value();
    if (error == ELOOP || error == EXDEV) return forbidden_path_failure(place.shown);
    return errno_failure_on(error, place.shown);
}

}  // namespace kestovar::shell
