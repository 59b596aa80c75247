#pragma once

#include "client.h"
#include "result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kestovar::crash_report {

// "plugin:sentry|envelope": the page's serialised envelope, as {envelope: text} or as raw bytes (`body`).
// Fails with the rejection text; succeeds once the envelope was handed to the client.
Result<void> accept_page_envelope(Client& client, const nlohmann::json& args, const std::optional<std::string>& body);

// "plugin:sentry|breadcrumb": {breadcrumb: object}, kept in the client's breadcrumb ring.
Result<void> accept_page_breadcrumb(Client& client, const nlohmann::json& args);

// The browser reporter to place into every page before its own scripts, debug flag filled in.
std::string browser_reporter_script(bool debug);

}  // namespace kestovar::crash_report
