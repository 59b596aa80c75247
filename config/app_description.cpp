/*
 * Assembles the fixed description of the application that start-up works from: window, security
 * settings, updater configuration, package facts, and the embedded files and access policy it
 * refers to. build_app_description fills one AppDescription from constants and build settings,
 * with the helpers in the unnamed namespace supplying the window and the updater parts. The
 * version text is used twice, as it stands in the config and parsed into numbers for the package
 * info, so a version that does not parse ends the build with an exception.
 */
#include "app_description.h"

#include "build_settings.h"

#include <charconv>
#include <stdexcept>

namespace kestovar {
namespace {

constexpr std::string_view product_name = "Kestovar By Veltrane";
constexpr std::string_view version = build_settings::app_version;

// The minimum size equals the initial one, so the window can grow but not shrink below 1280 by
// 800. Fields not set here keep the defaults of WindowConfig, such as resizable.
WindowConfig main_window() {
    WindowConfig window;
    window.label = "main";
    window.url = "index.html";
    window.width = 1280;
    window.height = 800;
    window.min_width = 1280;
    window.min_height = 800;
    window.center = true;
    window.title = std::string(product_name);
    window.focus = true;
    window.visible = true;
    window.decorations = true;  // the setup hook gives the title bar the overlay style at run time
    window.theme = Theme::dark;
    return window;
}

nlohmann::json updater_config() {
    nlohmann::json updater = nlohmann::json::object();
    // Without a product service address the updater is off: it has nothing to ask.
    const std::string service = build_settings::product_service_url;
    // The placeholders in double braces stay literal in the address; nothing here fills them in.
    updater["endpoints"] = service.empty()
                               ? nlohmann::json::array()
                               : nlohmann::json::array({service + "/update/{{target}}/{{current_version}}/{{arch}}"});
    updater["pubkey"] = build_settings::updater_pubkey;
    // The JSON library reads a list of pairs that begin with a string as an object, so this
    // becomes an object with the member installMode, not a nested array.
    updater["windows"] = {{"installMode", "passive"}};
    updater["createUpdaterArtifacts"] = "v1Compatible";
    return updater;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion parsed;
    unsigned* parts[] = {&parsed.major, &parsed.minor, &parsed.patch};
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) {
            if (cursor == end || *cursor != '.') return std::nullopt;
            ++cursor;
        }
        // For an unsigned type from_chars takes no sign or blank and reports overflow, so "1.-2.3"
        // is refused, while "01.2.3" gives 1, 2, 3.
        const auto [next, error] = std::from_chars(cursor, end, *parts[i]);
        if (error != std::errc() || next == cursor) return std::nullopt;
        cursor = next;
    }
    if (cursor != end) return std::nullopt;
    return parsed;
}

AppDescription build_app_description() {
    AppDescription description;
    AppConfig& config = description.config;
    config.product_name = std::string(product_name);
    config.version = std::string(version);
    config.identifier = "KestovarByVeltrane";
    config.windows = {main_window()};
    config.security.asset_protocol_enabled = true;
    config.security.asset_protocol_scope = asset_scope_patterns();
    config.with_global_script_api = true;
    config.plugins["updater"] = updater_config();

    const auto package_version = parse_semantic_version(version);
    if (!package_version) throw std::runtime_error("invalid application version");
    description.package_info = PackageInfo{
        std::string(product_name), *package_version, "Veltrane Studios Ltd",
        "Kestovar is a desktop tool for creating and managing Minecraft resource packs, worlds, skins and textures "
        "for the Marketplace, with drag-and-drop import, live preview of skins and art, and a user interface "
        "available in several languages for creators around the world.",
        "app"};
    // Only the address is kept, here and for the access policy, so both objects must outlive the
    // description.
    description.files = &embedded_ui_files();
    description.default_window_icon = default_window_icon();
    description.access_policy = &main_capability_policy();
    description.global_scripts = shell_global_scripts();
    return description;
}

}  // namespace kestovar
