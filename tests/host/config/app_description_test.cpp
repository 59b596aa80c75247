/*
 * Pins the application description that is built in code: identity, window, security scope,
 * updater entry, injected scripts and icon, along with the version parser. Most values are
 * compared literally, so a deliberate change to the configuration has to be made here too. The
 * updater's endpoint list is the exception, as it follows a build setting.
 */
#include "app_description.h"
#include "build_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(AppDescription, CarriesTheFixedConfiguration) {
    const kestovar::AppDescription d = kestovar::build_app_description();
    EXPECT_EQ(d.config.identifier, "KestovarByVeltrane");
    EXPECT_EQ(d.config.product_name, "Kestovar By Veltrane");
    EXPECT_EQ(d.config.version, "1.0.8");
    // Asserted because front() on an empty list is undefined.
    ASSERT_EQ(d.config.windows.size(), 1u);
    const auto& w = d.config.windows.front();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Kestovar By Veltrane");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    // The minimum equals the starting size, so the resizable window can grow but not shrink below
    // 1280 by 800.
    EXPECT_EQ(w.min_width, 1280);
    EXPECT_EQ(w.min_height, 800);
    EXPECT_TRUE(w.center);
    EXPECT_EQ(w.theme, kestovar::Theme::dark);
    EXPECT_TRUE(w.resizable);
    EXPECT_TRUE(d.config.with_global_script_api);
    EXPECT_TRUE(d.config.security.asset_protocol_enabled);
    EXPECT_EQ(d.config.security.asset_protocol_scope,
              (std::vector<std::string>{"$APPDATA/**/**", "$APPDATA/Projects/**"}));
    EXPECT_EQ(d.package_info.version.major, 1u);
    EXPECT_EQ(d.package_info.version.patch, 8u);
    EXPECT_EQ(d.package_info.module_name, "app");
    EXPECT_EQ(d.package_info.authors, "Veltrane Studios Ltd");
}

TEST(AppDescription, UpdaterEntryAsksTheProductServiceOrNothingWithoutOne) {
    // Copied out by value, since the description is a temporary that ends with this statement.
    const auto updater = kestovar::build_app_description().config.plugins.at("updater");
    const std::string service = kestovar::build_settings::product_service_url;
    // Which branch runs depends on the build. Without a service the list must be empty, so no
    // address made of the bare path is ever asked.
    if (service.empty()) {
        EXPECT_EQ(updater["endpoints"], nlohmann::json::array());
    } else {
        ASSERT_EQ(updater["endpoints"].size(), 1u);
        // The double braces are placeholders that must stay unfilled in the configuration.
        EXPECT_EQ(updater["endpoints"][0], service + "/update/{{target}}/{{current_version}}/{{arch}}");
    }
    EXPECT_EQ(updater["windows"]["installMode"], "passive");
    EXPECT_EQ(updater["createUpdaterArtifacts"], "v1Compatible");
    EXPECT_TRUE(updater.contains("pubkey"));
}

TEST(AppDescription, TenGlobalScriptsInInjectionOrder) {
    const auto scripts = kestovar::build_app_description().global_scripts;
    std::vector<std::string> names;
    for (const auto& s : scripts) {
        names.emplace_back(s.name);
        EXPECT_FALSE(s.source.empty()) << s.name;
    }
    // Comparing vectors checks the order as well as the names: "core" comes first, the others
    // follow alphabetically.
    EXPECT_EQ(names, (std::vector<std::string>{"core", "clipboardManager", "dialog", "fs", "log", "os", "process",
                                               "shell", "store", "updater"}));
}

TEST(AppDescription, WindowIconIs32By32Rgba) {
    const auto icon = kestovar::default_window_icon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(icon.pixels[3], 0) << "corners are transparent";
    // Four bytes per pixel, row by row: row 16, column 16 is pixel 528 and starts at byte 2112.
    // Its alpha is byte 2115 and must be opaque, while byte 3 is the alpha of the first pixel.
    const std::size_t centre = (16 * 32 + 16) * 4;
    EXPECT_EQ(icon.pixels[centre + 3], 255);
}

// Exactly three numeric parts are accepted. Too few, too many, an empty part as in "1..8", letters
// and a suffix such as "-beta" are all refused.
TEST(SemanticVersion, Parses) {
    EXPECT_TRUE(kestovar::parse_semantic_version("1.0.8"));
    for (const char* bad : {"", "1.0", "1.0.8.1", "a.b.c", "1..8", "1.0.8-beta"}) {
        EXPECT_FALSE(kestovar::parse_semantic_version(bad)) << bad;
    }
}

}  // namespace
