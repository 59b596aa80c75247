#pragma once

#include "log_line.h"
#include "result.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace kestovar::host_log {

// The page's levels: Trace 1, Debug 2, Info 3, Warn 4, Error 5.
std::optional<Level> level_from_page(int value);

// "plugin:log|log" with {level, message, location?}: the record joins the host log under the target
// "webview", or "webview:<location>". Other members (file, line, keyValues) are not part of the line.
// Fails with the rejection text when an argument is bad; the command then logs nothing.
Result<void> page_log_command(const nlohmann::json& args);

}  // namespace kestovar::host_log
