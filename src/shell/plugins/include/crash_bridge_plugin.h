#pragma once

#include "client.h"
#include "shell.h"

namespace kestovar::shell {

// "sentry": envelopes and breadcrumbs of the page's crash reporter, and the reporter script itself.
Plugin make_crash_bridge_plugin(crash_report::Client& client);

}  // namespace kestovar::shell
