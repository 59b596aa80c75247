#pragma once

#include "shell.h"

namespace app {

// Runs once window "main" exists, before the page's first command: records the application data
// folder in HANDLE, installs the menu bar, gives the window the overlay title bar and starts the session.
std::optional<std::string> setup_hook(kestovar::shell::Shell& shell);

}  // namespace app
