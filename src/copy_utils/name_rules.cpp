/*
 * Decides which names a copy or an archive leaves out, and turns a source name into its target
 * name. The skip tests are separate yes-or-no checks against the constant tables, while
 * rewrite_name works in a fixed order: strip first, then relocate what remains. Nothing here keeps
 * state or touches the disk.
 */
#include "name_rules.h"

#include <algorithm>

namespace kestovar::app::copy_utils {
namespace {

template <typename Table>
bool equals_any(const Table& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

// Where `folder` first stands in `name` as whole segments: at the start or after a "/", followed by a "/"
// or the end. "Pack" is not in "Pack RP/x"; "" is the top, at 0.
std::size_t find_folder(std::string_view name, std::string_view folder) {
    if (folder.empty()) return 0;
    // Going on from at + 1 lets a whole segment be found after a partial hit: "Pack" in "Pack
    // RP/Pack" fails at 0, where a space follows, and is found at 8.
    for (auto at = name.find(folder); at != std::string_view::npos; at = name.find(folder, at + 1)) {
        const auto end = at + folder.size();
        if ((at == 0 || name[at - 1] == '/') && (end == name.size() || name[end] == '/')) return at;
    }
    return std::string_view::npos;
}

bool place_under(std::string& name, std::string_view folder, std::string_view prefix) {
    const auto at = find_folder(name, folder);
    if (at == std::string_view::npos) return false;
    name.insert(at, prefix);
    return true;
}

}  // namespace

bool is_always_skipped(std::string_view name) { return equals_any(ALWAYS_SKIPPED_NAMES, name); }

bool is_skipped_folder(std::string_view name) { return equals_any(SKIPPED_FOLDER_NAMES, name); }

bool matches_skipped_pattern(std::string_view name) {
    return std::any_of(SKIPPED_FILE_PATTERNS.begin(), SKIPPED_FILE_PATTERNS.end(), [&](std::string_view pattern) {
        // The suffix keeps its dot, so "*.ts" matches "a.ts" and "a.d.ts" but not "parts".
        if (pattern.size() >= 2 && pattern.starts_with("*.")) return name.ends_with(pattern.substr(1));
        return name.find(pattern) != std::string_view::npos;
    });
}

bool is_macos_leftover(std::string_view stored_name) {
    return std::any_of(macos_leftovers.begin(), macos_leftovers.end(),
                       [&](std::string_view text) { return stored_name.find(text) != std::string_view::npos; });
}

std::string rewrite_name(std::string_view name, const RewriteRules& rules) {
    std::string result(name);
    if (rules.path_to_replace && result.starts_with(*rules.path_to_replace)) {
        result.erase(0, rules.path_to_replace->size());
    }
    if (!rules.relocate) return result;
    // A behaviour-pack match ends the rewrite, so a name gets at most one prefix. With "proj/"
    // stripped and the folder "MyBP", "proj/MyBP/a.json" becomes "behavior_packs/MyBP/a.json".
    if (rules.bp_folder_name && place_under(result, *rules.bp_folder_name, behavior_packs_prefix)) return result;
    if (rules.rp_folder_name) place_under(result, *rules.rp_folder_name, resource_packs_prefix);
    return result;
}

}  // namespace kestovar::app::copy_utils
