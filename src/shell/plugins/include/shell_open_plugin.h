#pragma once

#include "shell.h"

#include <string>
#include <string_view>

namespace kestovar::shell {

// "shell": opens http, https, mailto and tel addresses with the desktop launcher.
Plugin make_shell_open_plugin(std::string launcher);

// True for the addresses the shell open command accepts.
bool is_openable_address(std::string_view address);

}  // namespace kestovar::shell
