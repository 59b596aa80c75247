/*
 * Fills a shell builder with the plugins, the log sink, the setup hook and the handler for host
 * commands. The lambdas stored here run later, once a shell exists, and the hook and the command
 * handler receive that shell as an argument. The handler makes its dispatcher on the first command
 * and reuses it afterwards. The crash client is held by reference and must outlive the builder and
 * the shell made from it.
 */
#include "builder.h"

#include "core_plugins.h"
#include "crash_bridge_plugin.h"
#include "dialog_plugin.h"
#include "dispatcher.h"
#include "fs_plugin.h"
#include "global_session.h"
#include "host_log.h"
#include "log_plugin.h"
#include "package_runs.h"
#include "path_plugin.h"
#include "setup_hook.h"
#include "shell_open_plugin.h"
#include "task_runners.h"
#include "updater_plugin.h"

#include <memory>

namespace kestovar::app {
namespace {

using kestovar::shell::Shell;

// A name that matches none of these, "info" included, is logged at info level rather than dropped.
kestovar::host_log::Level level_of(std::string_view name) {
    using kestovar::host_log::Level;
    if (name == "error") return Level::error;
    if (name == "warn") return Level::warn;
    if (name == "debug") return Level::debug;
    if (name == "trace") return Level::trace;
    return Level::info;
}

kestovar::shell::HostCommandHandler host_commands(const RunSettings& settings) {
    // The dispatcher needs the window, which exists only once the shell runs: it is made on first use.
    auto dispatcher = std::make_shared<std::unique_ptr<commands::CommandDispatcher>>();
    return [dispatcher, settings](Shell& shell, kestovar::ipc::Request& request, kestovar::ipc::Responder respond) {
        if (!*dispatcher) {
            commands::CommandHost host;
            // These callbacks keep a reference to the shell of the first command, so that shell
            // must outlive the dispatcher.
            host.bring_to_front = [&shell] {
                kestovar::shell::run_on_main([&shell] {
                    // The window is looked up when the main thread gets here, not when the command
                    // asked, and may be null.
                    if (kestovar::shell::MainWindow* window = shell.window()) window->bring_to_front();
                });
            };
            host.session_uuid = [] { return kestovar::session::current_session_uuid(); };
            host.run_in_background = [](std::function<void()> task) {
                kestovar::shell::run_in_background(std::move(task));
            };
            host.run_in_order = [](std::function<void()> task) { kestovar::shell::run_in_order(std::move(task)); };
            host.path_allowed = [&shell](const std::string& path) {
                return kestovar::shell::file_scope_allows(shell, path);
            };
            commands::CommandSettings command_settings;
            command_settings.launcher = settings.desktop_launcher;
            command_settings.game_versions_url = settings.game_versions_url;
            // Without an application data folder the setting keeps its default; joining the name
            // to an empty path would give a folder relative to the working directory.
            if (!shell.folders().app_data.empty())
                command_settings.package_runs_folder =
                    shell.folders().app_data / kestovar::zip_utils::package_runs_folder_name;
            *dispatcher = std::make_unique<commands::CommandDispatcher>(std::move(host), std::move(command_settings));
        }
        return (*dispatcher)->dispatch(request.command, request.args, std::move(respond));
    };
}

}  // namespace

kestovar::shell::ShellBuilder get_app_builder(kestovar::shell::ShellBuilder builder,
                                              kestovar::crash_report::Client& client, const RunSettings& settings) {
    using namespace kestovar::shell;
    // Made apart from the chain below so that its page script can be added before the plugin is
    // moved into the builder.
    Plugin app_facts = make_app_plugin();
    app_facts.page_scripts.push_back(service_addresses_script(settings));
    // The start time of the log plugin is read in this chain, so it marks the registration and not
    // the later setup.
    builder.plugin(make_os_plugin())
        .plugin(make_dialog_plugin())
        .plugin(make_shell_open_plugin(settings.desktop_launcher))
        .plugin(make_fs_plugin())
        .plugin(make_path_plugin())
        .plugin(make_clipboard_plugin())
        .plugin(make_updater_plugin())
        .plugin(make_process_plugin())
        .plugin(make_log_plugin(std::chrono::system_clock::now()))
        .plugin(make_crash_bridge_plugin(client))
        .plugin(make_event_plugin())
        .plugin(make_window_plugin())
        .plugin(std::move(app_facts));
    builder.log = [](std::string_view level, const std::string& message) {
        kestovar::host_log::log(level_of(level), kestovar::host_log::host_target, message);
    };
    // A failure during setup goes to two places: the host log and, as an "error" message, the
    // crash client.
    builder.setup_hooks.push_back([&client](Shell& shell) {
        return setup_hook(shell, [&client](const std::string& failure) {
            kestovar::session::report_to_host_log(failure);
            client.capture_message(failure, "error");
        });
    });
    // The handler keeps its own copy of the settings, so the caller's object need not outlive this
    // call.
    builder.host_commands = host_commands(settings);
    return builder;
}

}  // namespace kestovar::app
