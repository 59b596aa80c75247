#pragma once

#include <string>

typedef struct _GtkApplication GtkApplication;

namespace kestovar::shell {

// Window "main" as the plugins and host commands drive it: the shell implements it on GTK, tests with a fake.
class MainWindow {
public:
    struct Size {
        int width;
        int height;
    };

    virtual ~MainWindow() = default;

    virtual bool is_maximized() const = 0;
    virtual bool is_fullscreen() const = 0;
    virtual bool is_minimized() const = 0;
    virtual bool is_focused() const = 0;
    virtual bool is_visible() const = 0;
    virtual std::string title() const = 0;
    virtual Size inner_size() const = 0;  // of the page, in device pixels
    virtual int scale_factor() const = 0;

    virtual void minimize() = 0;
    virtual void unminimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void set_fullscreen(bool fullscreen) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    // Moves the window with the pointer, from where the pointer is now.
    virtual void start_dragging() = 0;
    // Focuses the window and brings it to the front when it is shown and not minimised.
    virtual void bring_to_front() = 0;
    // Closes the window, which ends the application, once the current answer went out.
    virtual void close() = 0;

    // Runs a script in the page.
    virtual void run_script(const std::string& source) = 0;
    // Runs one of the web view's editing commands ("Undo", "Copy", ...) where the page has its focus.
    virtual void run_editing_command(const char* command) = 0;
    // Hides the system's title bar, keeping the resize borders: the page draws its own bar.
    virtual void use_page_title_bar() = 0;
    // The window takes the accelerators of the application's menu, and keeps the application for its life.
    virtual void join_application(GtkApplication* application) = 0;
};

}  // namespace kestovar::shell
