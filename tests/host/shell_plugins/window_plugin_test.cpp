/*
 * Puts a fake window into the shell's state as its main window and checks what the window commands
 * ask of it. Commands go through the harness's `run`; the fake notes each action in `calls`, and
 * the tests compare that list with the actions they expect. Questions must leave the list empty,
 * and refused arguments must not add to it.
 */
#include "core_plugins.h"
#include "fake_window.h"
#include "plugin_harness.h"
#include "shell_state.h"

#include <vector>

namespace kestovar::shell::testing {
namespace {

using json = nlohmann::json;

class WindowPluginTest : public PluginHarness {
protected:
    WindowPluginTest() {
        auto window = std::make_unique<FakeWindow>();
        // The plain pointer is taken before the move, as the shell's state owns the window from
        // then on. It stays good as long as no test puts another main window there.
        window_ = window.get();
        state_of(shell()).main_window = std::move(window);
    }

    ipc::Reply call(const std::string& command, json args = json::object()) {
        return run(plugin_, command, std::move(args));
    }

    const Plugin plugin_ = make_window_plugin();
    FakeWindow* window_ = nullptr;
};

TEST_F(WindowPluginTest, QuestionsAnswerTheWindowsState) {
    // These are the values the fake starts with. JSON numbers compare by value, so a scale factor
    // answered as 2.0 also equals 2.
    const std::pair<std::string, json> answers[] = {
        {"is_maximized", false}, {"is_fullscreen", false},
        {"is_minimized", true},  {"is_focused", false},
        {"is_visible", true},    {"title", "Kestovar"},
        {"scale_factor", 2},     {"inner_size", {{"width", 1600}, {"height", 1200}}},
    };
    for (const auto& [command, answer] : answers) {
        const ipc::Reply reply = call(command);
        EXPECT_TRUE(reply.ok) << command << ": " << reply.error;
        EXPECT_EQ(reply.value, answer) << command;
    }
    EXPECT_TRUE(window_->calls.empty());
}

TEST_F(WindowPluginTest, EachActionReachesTheWindowAndAnswersNull) {
    // The command and the name the fake notes for it; they differ only for `set_focus`, noted as
    // "focus".
    const std::pair<std::string, std::string> actions[] = {
        {"minimize", "minimize"}, {"unminimize", "unminimize"},
        {"maximize", "maximize"}, {"unmaximize", "unmaximize"},
        {"show", "show"},         {"hide", "hide"},
        {"set_focus", "focus"},   {"start_dragging", "start_dragging"},
        {"close", "close"},
    };
    for (const auto& [command, expected] : actions) {
        // Emptied for each command, so the comparison shows that it caused one action and no
        // other.
        window_->calls.clear();
        const ipc::Reply reply = call(command);
        EXPECT_TRUE(reply.ok) << command << ": " << reply.error;
        EXPECT_EQ(reply.value, nullptr) << command;
        EXPECT_EQ(window_->calls, std::vector<std::string>{expected}) << command;
    }
}

TEST_F(WindowPluginTest, ToggleMaximizeFlipsAndFullscreenTakesItsValue) {
    // The window starts unmaximized, so the first toggle maximizes it and the second, under its
    // other command name, undoes that.
    call("toggle_maximize");
    call("internal_toggle_maximize");
    EXPECT_TRUE(call("set_fullscreen", {{"value", true}}).ok);
    EXPECT_EQ(window_->calls, (std::vector<std::string>{"maximize", "unmaximize", "fullscreen"}));
    EXPECT_EQ(call("set_fullscreen", json::object()).error,
              "invalid args `value` for command `set_fullscreen`: command set_fullscreen missing required key value");
    EXPECT_EQ(call("set_fullscreen", {{"value", "yes"}}).error,
              "invalid args `value` for command `set_fullscreen`: invalid type: string \"yes\", expected a boolean");
    // Still the three calls from before: neither the missing nor the wrong value reached the
    // window.
    EXPECT_EQ(window_->calls.size(), 3u);
}

}  // namespace
}  // namespace kestovar::shell::testing
