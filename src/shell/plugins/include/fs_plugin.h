#pragma once

#include "shell.h"

namespace kestovar::shell {

// The page's file commands, every path checked against the file-system scope before the disk is
// touched; the disk work runs off the main loop.
Plugin make_fs_plugin();

// Whether the file commands would reach `path`: absolute, without "..", inside the global fs scope or picked
// by the user in a dialog of this run. The host's own commands hold their path arguments to it.
bool file_scope_allows(const Shell& shell, const std::string& path);

}  // namespace kestovar::shell
