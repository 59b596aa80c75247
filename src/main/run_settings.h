#pragma once

#include <string>

namespace app {

// Addresses and programs a run may point elsewhere than the build settings say: tests use a server of
// their own on 127.0.0.1 and a fake desktop launcher.
struct RunSettings {
    std::string desktop_launcher;   // KESTOVAR_DESKTOP_LAUNCHER, else the platform's launcher
    std::string game_versions_url;  // KESTOVAR_GAME_VERSIONS_URL, else the build setting
    std::string crash_report_dsn;   // KESTOVAR_SENTRY_DSN when set (empty: nothing is sent), else the build setting
};

RunSettings read_run_settings();

}  // namespace app
