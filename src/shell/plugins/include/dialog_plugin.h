#pragma once

#include "shell.h"

#include <filesystem>
#include <vector>

namespace kestovar::shell {

// What the user picked in a dialog becomes reachable for the rest of the run, to the file commands, the local-file
// addresses and the host commands alike: files one by one, a folder with its entries, or with everything below
// it when `recursive`.
void allow_picked_paths(Shell& shell, const std::vector<std::filesystem::path>& picked, bool folders, bool recursive);

// The GTK glob for one filter extension, matching any letter case ("png" -> "*.[pP][nN][gG]").
std::string extension_pattern(const std::string& extension);

// File choosers (open, save) and message dialogs (message, ask, confirm) over window "main".
Plugin make_dialog_plugin();

}  // namespace kestovar::shell
