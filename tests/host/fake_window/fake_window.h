/*
 * Stands in for a real window in tests: each command appends an entry to one shared list, so a
 * test can compare the whole sequence of requests afterwards. Only maximizing and fullscreen feed
 * back into the queries; the other queries give fixed answers whatever was called before. Script
 * text goes into a second list, which grows in step with the run_script entries of the first.
 */
#pragma once

#include "main_window.h"

#include <string>
#include <vector>

namespace kestovar::shell::testing {

// Records what it is asked, in order; answers from its own state.
class FakeWindow : public MainWindow {
public:
    std::vector<std::string> calls;
    std::vector<std::string> scripts;  // what run_script was given
    bool maximized = false;
    bool fullscreen = false;

    bool is_maximized() const override { return maximized; }
    bool is_fullscreen() const override { return fullscreen; }
    // Stays true even after unminimize(), so a caller that asks first takes the minimized branch
    // each time.
    bool is_minimized() const override { return true; }
    bool is_focused() const override { return false; }
    bool is_visible() const override { return true; }
    std::string title() const override { return "Kestovar"; }
    Size inner_size() const override { return {1600, 1200}; }
    int scale_factor() const override { return 2; }

    void minimize() override { calls.push_back("minimize"); }
    void unminimize() override { calls.push_back("unminimize"); }
    void maximize() override { calls.push_back("maximize"), maximized = true; }
    void unmaximize() override { calls.push_back("unmaximize"), maximized = false; }
    void set_fullscreen(bool on) override { calls.push_back(on ? "fullscreen" : "unfullscreen"), fullscreen = on; }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
    void focus() override { calls.push_back("focus"); }
    void start_dragging() override { calls.push_back("start_dragging"); }
    void bring_to_front() override { calls.push_back("bring_to_front"); }
    void close() override { calls.push_back("close"); }
    void run_script(const std::string& source) override { calls.push_back("run_script"), scripts.push_back(source); }
    // The entry is the command's own text, without a prefix. A string is built from the pointer,
    // so it must not be null.
    void run_editing_command(const char* command) override { calls.push_back(command); }
    void use_page_title_bar() override { calls.push_back("use_page_title_bar"); }
    void join_application(GtkApplication*) override { calls.push_back("join_application"); }
};

}  // namespace kestovar::shell::testing
