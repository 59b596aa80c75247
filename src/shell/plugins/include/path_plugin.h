#pragma once

#include "shell.h"

#include <filesystem>
#include <optional>

namespace kestovar::shell {

// Folder codes the page uses for `resolve_directory` and for the file option `baseDir`.
namespace base_directory {
inline constexpr int download = 7;
inline constexpr int app_data = 14;
inline constexpr int app_local_data = 15;
}  // namespace base_directory

// The folder a code stands for, or nothing for a code this machine has no folder for.
std::optional<std::filesystem::path> resolve_base_directory(const Shell& shell, int code);

// Joins path parts as the page expects: an absolute part starts over, runs of "/" fold into one.
std::string join_paths(const std::vector<std::string>& parts);

// Paths: the user's folders, joining, and lexical questions about a path.
Plugin make_path_plugin();

}  // namespace kestovar::shell
