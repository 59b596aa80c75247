#pragma once

#include "app_description.h"
#include "main_window.h"
#include "request.h"
#include "result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The window toolkit and the web view stay inside the shell: nothing here names them.
namespace kestovar::shell {

class Shell;
struct ShellState;

// What a plugin command receives: the request, the grants the policy matched, and its responder.
struct PluginCall {
    Shell& shell;
    ipc::Request& request;
    const std::vector<Grant>& grants;
    ipc::Responder respond;
};

using PluginCommand = std::function<void(PluginCall&)>;
using SetupHook = std::function<Result<void>(Shell&)>;  // a failure stops start-up

struct Plugin {
    std::string name;
    std::map<std::string, PluginCommand> commands;
    // Runs when the shell builds the application, before window "main" exists.
    SetupHook setup;
    // Scripts this plugin places into every page, after the global scripts.
    std::vector<std::string> page_scripts;
};

// The host's own commands: answered for pages of window "main" only, never judged by the policy.
using HostCommandHandler = std::function<bool(Shell&, ipc::Request&, ipc::Responder)>;  // false: no such command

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
    bool automation = false;             // allow WebKitWebDriver to drive the window
    bool test_hooks = false;             // the page hands its store to tests (KESTOVAR_TEST_HOOKS=1)
    std::vector<std::string> arguments;  // the command line, for a relaunch
};

using LogSink = std::function<void(std::string_view level, const std::string& message)>;

// What the application registers before the shell runs: plugins in order, hooks and the host commands.
struct ShellBuilder {
    std::vector<Plugin> plugins;
    std::vector<SetupHook> setup_hooks;  // run once window "main" exists, before the page's first command
    HostCommandHandler host_commands;
    LogSink log;

    ShellBuilder& plugin(Plugin p) {
        plugins.push_back(std::move(p));
        return *this;
    }
};

// The running application as plugins, host commands and hooks see it: a handle on the shell's own state.
class Shell {
public:
    Shell(AppDescription description, ShellFolders folders, ShellOptions options, ShellBuilder builder = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    const AppDescription& description() const;
    const ShellFolders& folders() const;
    void log(std::string_view level, const std::string& message) const;

    // Sends an event to the page's listeners; with `queue_until_heard`, kept until the page listens for it.
    void emit(const std::string& event, const nlohmann::json& payload, bool queue_until_heard = true);
    // Called by the event plugin when the page starts or stops listening.
    void add_listener(const std::string& event, std::uint64_t event_id, std::uint64_t handler);
    void remove_listener(const std::string& event, std::uint64_t event_id);
    void run_page_callback(std::uint64_t handler, const nlohmann::json& payload);

    // The file-system scope of the file commands; it reads the paths granted below.
    const FsScope& fs_scope() const;
    // What the user picked in a dialog, reachable for the rest of this run.
    void grant_picked_file(const std::filesystem::path& path);
    void grant_picked_folder(const std::filesystem::path& path, bool recursive);

    // Window "main", or nothing before it exists.
    MainWindow* window() const;

    // Ends the event loop; run() then gives `code`.
    void exit(int code);
    // Starts the program file again with the same arguments, then ends this process.
    void relaunch();

private:
    std::unique_ptr<ShellState> state_;
    friend ShellState& state_of(Shell& shell);
    friend const ShellState& state_of(const Shell& shell);
};

// Sets the plugins up, creates window "main", runs the setup hooks and the event loop until the
// application ends. Gives the exit code, or the error that kept the application from running.
Result<int> run(Shell& shell);

// The application's scheme and its origin as the page sees it.
inline constexpr const char* app_scheme = "kestovar";
inline constexpr const char* app_origin = "kestovar://localhost";
inline constexpr const char* asset_scheme = "asset";

}  // namespace kestovar::shell
