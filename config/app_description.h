#pragma once

#include "access_policy.h"
#include "embedded_files.h"
#include "window_icon.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
};

// "1.2.3"; nothing for anything else.
std::optional<SemanticVersion> parse_semantic_version(std::string_view text);

enum class Theme { light, dark };

struct WindowConfig {
    std::string label;
    std::string url;  // page of the embedded files
    int width = 0;
    int height = 0;
    std::optional<int> min_width, min_height;
    bool center = false;
    bool resizable = true, closable = true;
    std::string title;
    bool focus = true;
    bool visible = true;
    bool decorations = true;
    Theme theme = Theme::light;
    bool fullscreen = false, maximized = false, always_on_top = false, devtools = false;
};

struct SecurityConfig {
    bool asset_protocol_enabled = false;
    std::vector<std::string> asset_protocol_scope;  // patterns of the files the asset scheme may serve
};

struct AppConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    SecurityConfig security;
    bool with_global_script_api = false;  // inject the global scripts into the page
    std::map<std::string, nlohmann::json> plugins;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string module_name;
};

// A script injected at the start of every page of the window, with the global member it attaches.
struct GlobalScript {
    std::string_view name;
    std::string_view source;
};

struct AppDescription {
    AppConfig config;
    const EmbeddedFileSet* files = nullptr;
    RgbaImage default_window_icon{};
    PackageInfo package_info;
    const AccessList* access_policy = nullptr;
    std::vector<GlobalScript> global_scripts;
};

// Built once at start-up from fixed values; reads no file and no environment.
AppDescription build_app_description();

// The ten shell scripts, in injection order; defined with the shell's page scripts.
std::vector<GlobalScript> shell_global_scripts();

}  // namespace kestovar
