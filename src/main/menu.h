#pragma once

#include "shell.h"

#include <string_view>

namespace kestovar::app {

// The eleven menu ids the page receives as "menu-action".
bool is_forwarded_menu_id(std::string_view id);

// What a choice of a native menu item does: "hide" and "show" act on the window, the forwarded ids
// reach the page as "menu-action", anything else does nothing.
void handle_menu_event(kestovar::shell::Shell& shell, std::string_view id);

// Gives the application its native menu (application, File, Edit, Help) as a menu model with actions
// and accelerators on the application. The window does not draw it (the page's bar shows its own
// menus); desktops that show an application's menu show it.
void install_application_menu(kestovar::shell::Shell& shell);

}  // namespace kestovar::app
