/*
 * Feeds menu item ids to handle_menu_event and checks what reaches the window. A FakeWindow owned
 * by the shell records the calls made on it and the scripts it is given, so the tests need no real
 * window.
 */
#include "fake_window.h"
#include "menu.h"
#include "shell_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kestovar::app {
namespace {

using shell::testing::FakeWindow;

class MenuEvents : public ::testing::Test {
protected:
    MenuEvents() : shell_(build_app_description(), shell::ShellFolders{}, shell::ShellOptions{}) {
        auto window = std::make_unique<FakeWindow>();
        // The raw pointer is taken before the move; it stays valid while the shell keeps the
        // window.
        window_ = window.get();
        shell::state_of(shell_).main_window = std::move(window);
    }

    shell::Shell shell_;
    FakeWindow* window_ = nullptr;
};

TEST_F(MenuEvents, HideAndShowActOnTheWindowThroughItsInterface) {
    const std::pair<const char*, std::vector<std::string>> items[] = {
        {"hide", {"minimize"}},
        {"show", {"unminimize", "show"}},
        {"no_such_item", {}},
    };
    for (const auto& [id, expected] : items) {
        // The window is shared by the cases, so calls of the previous item must be cleared.
        window_->calls.clear();
        handle_menu_event(shell_, id);
        EXPECT_EQ(window_->calls, expected) << id;
    }
}

TEST_F(MenuEvents, AForwardedIdReachesThePagesListenerAsMenuAction) {
    // Here 3 is the listener's id and 17 its callback; both must come back in the script.
    shell_.add_listener("menu-action", 3, 17);
    handle_menu_event(shell_, "settings");
    // Acts on the window alone, so the count of one script below shows that it is not forwarded.
    handle_menu_event(shell_, "hide");
    ASSERT_EQ(window_->scripts.size(), 1u);
    const std::string& script = window_->scripts[0];
    const std::string call = "runCallback(17, ";
    const auto at = script.find(call);
    ASSERT_NE(at, std::string::npos) << script;
    // The JSON is what stands between the end of "runCallback(17, " and the last closing bracket.
    const auto payload = nlohmann::json::parse(script.substr(at + call.size(), script.rfind(')') - at - call.size()));
    EXPECT_EQ(payload, (nlohmann::json{{"event", "menu-action"}, {"id", 3}, {"payload", "settings"}}));
}

TEST(MenuEventsWithoutAWindow, DoNothing) {
    shell::Shell shell(build_app_description(), shell::ShellFolders{}, shell::ShellOptions{});
    handle_menu_event(shell, "show");
    handle_menu_event(shell, "settings");
    SUCCEED();
}

}  // namespace
}  // namespace kestovar::app
