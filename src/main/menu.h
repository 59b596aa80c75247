#pragma once

#include "shell.h"

#include <string_view>

namespace app {

// The eleven menu ids the page receives as "menu-action".
bool is_forwarded_menu_id(std::string_view id);

// What a choice of a native menu item does: "hide" and "show" act on the window, the forwarded ids
// reach the page as "menu-action", anything else does nothing.
void handle_menu_event(kestovar::shell::Shell& shell, std::string_view id);

// Builds the native menu bar (application, File, Edit, Help) and puts it above the page.
void install_menu_bar(kestovar::shell::Shell& shell);

}  // namespace app
