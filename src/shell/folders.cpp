/*
 * Works out the application's folders from the environment and GLib's user folders. Logs and web
 * data sit inside the data folder, so they move with it.
 */
#include "shell.h"

#include <glib.h>

#include <cstdlib>

namespace kestovar::shell {

ShellFolders resolve_folders(const std::string& identifier) {
    ShellFolders folders;
    const char* home = g_get_home_dir();
    folders.app_data = linux_app_data_folder(std::getenv("XDG_DATA_HOME"), home, identifier);
    folders.app_local_data = folders.app_data;  // one folder, so the purge finds the projects
    const char* download = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // GLib gives null when the user has no download folder configured.
    folders.download =
        download != nullptr ? std::filesystem::path(download) : std::filesystem::path(home) / "Downloads";
    folders.app_log = folders.app_data / "logs";
    folders.web_data = folders.app_data / "webview";
    return folders;
}

}  // namespace kestovar::shell
