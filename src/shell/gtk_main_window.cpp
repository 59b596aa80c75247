/*
 * Drives the top-level window and its web view through GTK, GDK and WebKit calls. No window state
 * is cached: each query asks the toolkit, so changes the user makes through the window manager
 * show up too. Calls that need the GdkWindow first check that it exists, since a widget has none
 * until it is realized.
 */
#include "gtk_main_window.h"

#include "shell_state.h"
#include "task_runners.h"

namespace kestovar::shell {

// Without a GdkWindow no flag is set, so fullscreen and minimized both read as false.
GdkWindowState GtkMainWindow::state() const {
    GdkWindow* window = gtk_widget_get_window(window_);
    return window != nullptr ? gdk_window_get_state(window) : static_cast<GdkWindowState>(0);
}

bool GtkMainWindow::is_maximized() const { return gtk_window_is_maximized(gtk_window()); }
bool GtkMainWindow::is_fullscreen() const { return (state() & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
bool GtkMainWindow::is_minimized() const { return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0; }
bool GtkMainWindow::is_focused() const { return gtk_window_is_active(gtk_window()); }
bool GtkMainWindow::is_visible() const { return gtk_widget_get_visible(window_); }
std::string GtkMainWindow::title() const { return gtk_window_get_title(gtk_window()); }
int GtkMainWindow::scale_factor() const { return gtk_widget_get_scale_factor(window_); }

// GTK allocates in logical pixels: a view of 800 by 600 at scale 2 gives 1600 by 1200.
MainWindow::Size GtkMainWindow::inner_size() const {
    const int scale = scale_factor();
    return {gtk_widget_get_allocated_width(GTK_WIDGET(view_)) * scale,
            gtk_widget_get_allocated_height(GTK_WIDGET(view_)) * scale};
}

void GtkMainWindow::minimize() { gtk_window_iconify(gtk_window()); }
void GtkMainWindow::unminimize() { gtk_window_deiconify(gtk_window()); }
void GtkMainWindow::maximize() { gtk_window_maximize(gtk_window()); }
void GtkMainWindow::unmaximize() { gtk_window_unmaximize(gtk_window()); }

void GtkMainWindow::set_fullscreen(bool fullscreen) {
    if (fullscreen)
        gtk_window_fullscreen(gtk_window());
    else
        gtk_window_unfullscreen(gtk_window());
}

void GtkMainWindow::show() {
    gtk_widget_show(window_);
    gtk_window_present(gtk_window());
}

void GtkMainWindow::hide() { gtk_widget_hide(window_); }
// Presenting also shows a hidden window and restores a minimised one, unlike bring_to_front().
void GtkMainWindow::focus() { gtk_window_present(gtk_window()); }

void GtkMainWindow::start_dragging() {
    GdkWindow* window = gtk_widget_get_window(window_);
    if (window == nullptr) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* pointer = gdk_seat_get_pointer(seat);
    // The page asks once the pointer has moved; a button released meanwhile would leave the window
    // manager's move waiting for a release that never comes.
    GdkModifierType buttons = static_cast<GdkModifierType>(0);
    // Only the button mask is wanted here; the position this call could give is relative to the
    // window.
    gdk_window_get_device_position(window, pointer, nullptr, nullptr, &buttons);
    if ((buttons & GDK_BUTTON1_MASK) == 0) return;
    gint x = 0;
    gint y = 0;
    // The move starts from root coordinates, which the device gives directly.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gdk_window_begin_move_drag_for_device(window, pointer, 1, x, y, GDK_CURRENT_TIME);
}

void GtkMainWindow::bring_to_front() {
    if (!gtk_widget_get_visible(window_)) return;
    GdkWindow* window = gtk_widget_get_window(window_);
    // Withdrawn means not mapped on screen, a state the widget's own visible flag does not tell.
    const auto hidden = static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);
    // Presenting would also restore a minimised window; one the user put away stays away.
    if (window == nullptr || (gdk_window_get_state(window) & hidden) != 0) return;
    gtk_window_present(gtk_window());
}

void GtkMainWindow::close() {
    // The queued call captures the widget, not this object, and runs from the main loop after the
    // current caller has returned.
    GtkWidget* window = window_;
    run_on_main([window] { gtk_widget_destroy(window); });
}

void GtkMainWindow::run_script(const std::string& source) {
    // The length -1 marks a null-terminated source. With no callback, the script's result and its
    // errors are dropped.
    webkit_web_view_evaluate_javascript(view_, source.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkMainWindow::run_editing_command(const char* command) {
    webkit_web_view_execute_editing_command(view_, command);
}

void GtkMainWindow::use_page_title_bar() {
    // An empty title bar widget hides GTK's own and keeps the resize borders.
    GtkWidget* empty_title_bar = gtk_event_box_new();
    gtk_widget_set_size_request(empty_title_bar, -1, 0);
    // GTK may ignore a new title bar on a window that is already visible, so this belongs before
    // show().
    gtk_window_set_titlebar(gtk_window(), empty_title_bar);
}

void GtkMainWindow::join_application(GtkApplication* application) {
    gtk_window_set_application(gtk_window(), application);
}

// The cast gives null both for a missing window and for another kind of MainWindow.
GtkMainWindow* gtk_window_of(const Shell& shell) { return dynamic_cast<GtkMainWindow*>(shell.window()); }

}  // namespace kestovar::shell
