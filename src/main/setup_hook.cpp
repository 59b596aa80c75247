#include "setup_hook.h"

#include "global_session.h"
#include "menu.h"

namespace kestovar::app {

Result<void> setup_hook(kestovar::shell::Shell& shell, const std::function<void(const std::string&)>& report_failure) {
    if (shell.folders.app_data.empty()) return Failure{"the application data folder cannot be resolved"};
    kestovar::session::HANDLE.set(shell.folders.app_data);
    install_application_menu(shell);
    // Overlay title bar: the page draws its own bar; an empty title bar widget hides GTK's and keeps the
    // resize borders. A failure here is cosmetic and ignored.
    GtkWidget* empty_title_bar = gtk_event_box_new();
    gtk_widget_set_size_request(empty_title_bar, -1, 0);
    gtk_window_set_titlebar(GTK_WINDOW(shell.window), empty_title_bar);
    // The Session is stored before the page can ask for it; its file is written in the background.
    kestovar::session::initialize_global(std::chrono::system_clock::now(), kestovar::session::run_detached,
                                         report_failure);
    return {};
}

}  // namespace kestovar::app
