/*
 * Gathers the settings of one run from environment variables, with a built-in value behind each,
 * and turns them into what two consumers need. The environment is read in one place, and the
 * updater entry and the page script are both built from the resulting struct. Two lookup helpers
 * differ in how they treat a variable that is set but empty.
 */
#include "run_settings.h"

#include "build_settings.h"
#include "open_something.h"
#include "updater.h"

#include <cstdlib>

namespace kestovar::app {
namespace {

// An empty variable counts as unset here, so the fallback applies.
std::string from_environment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

// Set, even to the empty text, it replaces the build setting: empty sends nothing.
std::string from_environment_if_set(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

}  // namespace

RunSettings read_run_settings() {
    // The values fill RunSettings by position, so their order must follow its members; swapped
    // strings would still compile.
    return {from_environment("KESTOVAR_DESKTOP_LAUNCHER", commands::default_launcher),
            from_environment("KESTOVAR_GAME_VERSIONS_URL", kestovar::build_settings::game_versions_url),
            from_environment_if_set("KESTOVAR_SENTRY_DSN", kestovar::build_settings::sentry_dsn),
            from_environment("KESTOVAR_UPDATE_URL", kestovar::build_settings::product_service_url),
            from_environment("KESTOVAR_UPDATER_PUBKEY", kestovar::build_settings::updater_pubkey),
            from_environment_if_set("KESTOVAR_PRODUCT_SERVICE_URL", kestovar::build_settings::product_service_url),
            from_environment("KESTOVAR_TEST_HOOKS", "") == std::string("1")};
}

nlohmann::json updater_entry_for_run(const RunSettings& settings) {
    nlohmann::json entry =
        kestovar::updater::plugin_entry_for_build(settings.update_service_url, settings.updater_pubkey);
    const std::string& url = settings.update_service_url;
    if (url.rfind("http://127.0.0.1:", 0) == 0 || url.rfind("http://localhost:", 0) == 0)
        entry["dangerousInsecureTransportProtocol"] = true;
    return entry;
}

std::string service_addresses_script(const RunSettings& settings) {
    const nlohmann::json addresses = {{"productServiceUrl", settings.product_service_url}};
    return "window.__KESTOVAR_SERVICES__ = Object.freeze(" + addresses.dump() + ");";
}

}  // namespace kestovar::app
