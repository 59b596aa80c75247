#pragma once

#include "shell.h"

namespace kestovar::shell {

// "updater": check, and download and install with progress events.
Plugin make_updater_plugin();

}  // namespace kestovar::shell
