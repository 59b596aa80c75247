#pragma once

#include "client.h"
#include "run_settings.h"
#include "shell.h"

namespace kestovar::app {

// Registers the plugins in their fixed order (os, dialog, shell, fs, path, clipboard-manager, updater,
// process, log, crash-report bridge, then the shell's own areas), the setup hook and the host commands.
kestovar::shell::ShellBuilder get_app_builder(kestovar::shell::ShellBuilder builder,
                                              kestovar::crash_report::Client& client, const RunSettings& settings);

}  // namespace kestovar::app
