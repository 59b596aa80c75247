#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace kestovar::app {

// Addresses and programs a run may point elsewhere than the build settings say: tests use a server of
// their own on 127.0.0.1 and a fake desktop launcher.
struct RunSettings {
    std::string desktop_launcher;    // KESTOVAR_DESKTOP_LAUNCHER, else the platform's launcher
    std::string game_versions_url;   // KESTOVAR_GAME_VERSIONS_URL, else the build setting
    std::string crash_report_dsn;    // KESTOVAR_SENTRY_DSN when set (empty: nothing is sent), else the build setting
    std::string update_service_url;  // KESTOVAR_UPDATE_URL, else the product web service's address
    std::string updater_pubkey;      // KESTOVAR_UPDATER_PUBKEY, else the build setting
    // KESTOVAR_PRODUCT_SERVICE_URL when set (empty: the page asks nothing), else the build setting; the
    // page's changelog and analytics use it, the updater has its own (KESTOVAR_UPDATE_URL).
    std::string product_service_url;
    bool test_hooks = false;  // KESTOVAR_TEST_HOOKS=1: the page hands its store to the tests that drive it
};

RunSettings read_run_settings();

// The updater's entry of the plugin configuration for a run. Plain http is accepted only from a
// service on this machine (a test's server); every package is still verified with the key.
nlohmann::json updater_entry_for_run(const RunSettings& settings);

// The page script that hands the page its service addresses.
std::string service_addresses_script(const RunSettings& settings);

}  // namespace kestovar::app
