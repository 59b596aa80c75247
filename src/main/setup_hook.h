#pragma once

#include "shell.h"
#include "start_error.h"

#include <functional>
#include <string>

namespace kestovar::app {

// Runs once window "main" exists, before the page's first command: records the application data
// folder in HANDLE, installs the application menu, gives the window the overlay title bar and starts the session.
// Session failures go to `report_failure` (the crash-report client and the host log).
Result<void> setup_hook(kestovar::shell::Shell& shell, const std::function<void(const std::string&)>& report_failure);

}  // namespace kestovar::app
