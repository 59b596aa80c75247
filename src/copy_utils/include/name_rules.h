#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestovar::app::copy_utils {

// Names left out by the folder copy and the packaging archive writer.
inline constexpr std::array<std::string_view, 5> ALWAYS_SKIPPED_NAMES = {"world_behavior_pack_history.json",
                                                                         "world_resource_pack_history.json",
                                                                         "level.dat_old", ".mcattributes", "README.md"};

// Folder names left out by the folder copy and the packaging archive writer.
inline constexpr std::array<std::string_view, 3> SKIPPED_FOLDER_NAMES = {"node_modules", "target", "build"};

// Name patterns the folder copy leaves out (files and folders alike).
inline constexpr std::array<std::string_view, 4> SKIPPED_FILE_PATTERNS = {"*.ts", "*.d.ts", "*.zip", "*.rar"};

// Leftovers of macOS archivers; the extractions test the full stored name against all of them.
inline constexpr std::array<std::string_view, 3> macos_leftovers = {"__MACOSX/", "/._", ".DS_Store"};

inline constexpr std::string_view behavior_packs_prefix = "behavior_packs/";
inline constexpr std::string_view resource_packs_prefix = "resource_packs/";

bool is_always_skipped(std::string_view name);
bool is_skipped_folder(std::string_view name);
// "*.x" matches a name ending ".x"; any other pattern matches a name containing it.
bool matches_skipped_pattern(std::string_view name);
bool is_macos_leftover(std::string_view stored_name);

struct RewriteRules {
    std::optional<std::string> path_to_replace;
    // Only consulted when relocating (folder copy and add-on extraction).
    std::optional<std::string> bp_folder_name;
    std::optional<std::string> rp_folder_name;
    bool relocate = false;
};

// Strips the leading `path_to_replace` once, then moves the behaviour-pack or resource-pack folder,
// where it stands in the name as whole segments, under "behavior_packs/" or "resource_packs/".
std::string rewrite_name(std::string_view name, const RewriteRules& rules);

}  // namespace kestovar::app::copy_utils
