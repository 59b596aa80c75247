#pragma once

#include "main_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kestovar::shell {

class Shell;

// Window "main" on GTK: the top-level window and the web view it shows.
class GtkMainWindow : public MainWindow {
public:
    GtkMainWindow(GtkWidget* window, WebKitWebView* view) : window_(window), view_(view) {}

    bool is_maximized() const override;
    bool is_fullscreen() const override;
    bool is_minimized() const override;
    bool is_focused() const override;
    bool is_visible() const override;
    std::string title() const override;
    Size inner_size() const override;
    int scale_factor() const override;

    void minimize() override;
    void unminimize() override;
    void maximize() override;
    void unmaximize() override;
    void set_fullscreen(bool fullscreen) override;
    void show() override;
    void hide() override;
    void focus() override;
    void start_dragging() override;
    void bring_to_front() override;
    void close() override;

    void run_script(const std::string& source) override;
    void run_editing_command(const char* command) override;
    void use_page_title_bar() override;
    void join_application(GtkApplication* application) override;

    // For the shell's own code only: what it hands GTK and WebKit.
    GtkWidget* widget() const { return window_; }
    GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
    WebKitWebView* web_view() const { return view_; }

private:
    GdkWindowState state() const;

    GtkWidget* window_;
    WebKitWebView* view_;
};

// The shell's window on GTK; nullptr before it exists, or where the shell drives another kind of window.
GtkMainWindow* gtk_window_of(const Shell& shell);

}  // namespace kestovar::shell
