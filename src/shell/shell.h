#pragma once

#include "app_description.h"
#include "ipc.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestovar::shell {

struct Shell;

// What a plugin command receives: the request, the grants the policy matched, and its responder.
struct PluginCall {
    Shell& shell;
    IpcRequest& request;
    const std::vector<Grant>& grants;
    Responder respond;
};

using PluginCommand = std::function<void(PluginCall&)>;

struct Plugin {
    std::string name;
    std::map<std::string, PluginCommand> commands;
};

// The host's own commands: answered for pages of window "main" only, never judged by the policy.
using HostCommandHandler = std::function<bool(Shell&, IpcRequest&, Responder)>;  // false: no such command

struct ShellFolders {
    std::filesystem::path app_data;
    std::filesystem::path app_local_data;
    std::filesystem::path download;
    std::filesystem::path app_log;
    std::filesystem::path web_data;  // local storage and caches of the web view
};

// Folders of the running user, from the application identifier.
ShellFolders resolve_folders(const std::string& identifier);

struct ShellOptions {
    bool automation = false;  // allow WebKitWebDriver to drive the window
};

struct Shell {
    AppDescription description;
    ShellFolders folders;
    ShellOptions options;
    FsScope fs_scope;
    AssetScope asset_scope;
    std::vector<Plugin> plugins;  // in registration order
    HostCommandHandler host_commands;
    std::vector<std::function<void(Shell&)>> setup_hooks;  // run once window "main" exists
    std::function<void(std::string_view level, const std::string& message)> log;  // the host log
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;

    Shell(AppDescription description, ShellFolders folders, ShellOptions options);

    void register_plugin(Plugin plugin);
    const Plugin* find_plugin(const std::string& name) const;

    // Sends an event to the page's listeners, queued until the page listens for it.
    void emit(const std::string& event, const nlohmann::json& payload);
    // Called by the event plugin when the page starts listening.
    void add_listener(const std::string& event, std::uint64_t event_id, std::uint64_t handler);
    void remove_listener(const std::string& event, std::uint64_t event_id);
    void run_page_callback(std::uint64_t handler, const nlohmann::json& payload);

private:
    struct Listener {
        std::string event;
        std::uint64_t event_id;
        std::uint64_t handler;
    };
    std::vector<Listener> listeners_;
    std::vector<std::pair<std::string, nlohmann::json>> pending_events_;
};

// Creates window "main", runs the event loop until the window closes, and returns the exit code.
int run(Shell& shell);

// The application's scheme and its origin as the page sees it.
inline constexpr const char* app_scheme = "kestovar";
inline constexpr const char* app_origin = "kestovar://localhost";
inline constexpr const char* asset_scheme = "asset";

}  // namespace kestovar::shell
