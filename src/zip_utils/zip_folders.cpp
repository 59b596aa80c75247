#include "zip_folders.h"

#include <sys/stat.h>

#include <algorithm>

#include "name_rules.h"
#include "part_files.h"

namespace app::zip_utils {
namespace {

namespace fs = std::filesystem;

bool listed(const std::optional<std::vector<std::string>>& names, const std::string& name) {
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

bool left_out(const std::string& name, bool folder, const WalkRules& rules) {
    return copy_utils::is_always_skipped(name) || listed(rules.excluded_files, name) ||
           (folder && (copy_utils::is_skipped_folder(name) || listed(rules.excluded_folders, name)));
}

std::string entry_name(const std::string& prefix, std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return prefix.empty() ? name : prefix + "/" + name;
}

std::optional<std::string> walk(const fs::path& folder, const std::string& prefix, const WalkRules& rules,
                                std::vector<FileIdentity>& ancestors, std::vector<PlannedEntry>& plan) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return "cannot list " + folder.string() + ": " + error.message();
    for (const fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) break;
        const fs::path path = listing->path();
        const std::string name = path.filename().string();
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            return "cannot read " + path.string() + ": " + std::error_code(errno, std::generic_category()).message();
        }
        const bool is_folder = S_ISDIR(info.st_mode);
        if (left_out(name, is_folder, rules)) continue;
        const FileIdentity identity{info.st_dev, info.st_ino};
        const std::string entry = entry_name(prefix, name);
        if (!is_folder) {
            // A killed run's part file is no content of the tree.
            if (is_part_file_name(name) || std::find(rules.skipped_files.begin(), rules.skipped_files.end(),
                                                     identity) != rules.skipped_files.end()) {
                continue;
            }
            plan.push_back({.name = entry, .folder = false, .source = path, .size = static_cast<std::uint64_t>(info.st_size)});
            continue;
        }
        if (std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end()) {
            return "the folder link " + path.string() + " leads back into the tree";
        }
        plan.push_back({.name = entry, .folder = true, .source = path});
        ancestors.push_back(identity);
        auto failure = walk(path, entry, rules, ancestors, plan);
        ancestors.pop_back();
        if (failure) return failure;
    }
    if (error) return "cannot list " + folder.string() + ": " + error.message();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> zip_folders(const fs::path& folder, const std::string& prefix, const WalkRules& rules,
                                       std::vector<PlannedEntry>& plan) {
    std::vector<FileIdentity> ancestors;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) ancestors.push_back({info.st_dev, info.st_ino});
    return walk(folder, prefix, rules, ancestors, plan);
}

}  // namespace app::zip_utils
