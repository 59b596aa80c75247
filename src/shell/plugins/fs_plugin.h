#pragma once

#include "shell.h"

namespace kestovar::shell {

// The page's file commands, every path checked against the file-system scope before the disk is
// touched; the disk work runs off the main loop.
Plugin make_fs_plugin();

}  // namespace kestovar::shell
