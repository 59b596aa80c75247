/*
 * Builds the plugins through which the page opens addresses, writes log lines, hands over crash
 * reports and runs updates. Each factory returns a Plugin whose command lambdas take a PluginCall
 * and answer through its respond callback. Launching, checking and installing go through
 * run_in_background with copies of what they need, while the log and crash commands answer before
 * they return. What outlives a call is held in the captures: the crash client by reference, and
 * the updater through a shared pointer that setup must fill before its commands run.
 */
#include "app_plugins.h"

#include "bridge.h"
#include "host_log.h"
#include "open_something.h"
#include "page_log.h"
#include "arguments.h"
#include "updater.h"

#include <memory>

namespace kestovar::app {
namespace {

using kestovar::shell::Plugin;
using kestovar::shell::PluginCall;

// "__CHANNEL__:<id>" or a bare number: the page callback that receives progress events.
std::optional<std::uint64_t> channel_id(const nlohmann::json& value) {
    // A negative or fractional number is neither unsigned nor a string, so it gives no channel.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    const std::string prefix = "__CHANNEL__:";
    // "__CHANNEL__:42" leaves "42", and a bare "42" is taken whole. A sign, a space or nothing
    // after the prefix gives no channel.
    const std::string digits = text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(digits);
}

}  // namespace

bool is_openable_address(std::string_view address) {
    for (const std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        if (address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

Plugin make_shell_open_plugin(std::string launcher) {
    Plugin plugin{"shell", {}, {}, {}};
    plugin.commands["open"] = [launcher](PluginCall& call) {
        const ipc::Arguments args("open", call.request.args);
        const std::string address = args.required<std::string>("path");
        // This comes before the address check, so a call that fails both gets this rejection.
        if (args.find("with") != nullptr) {
            call.respond(ipc::Reply::failure("opening with a chosen program is not allowed"));
            return;
        }
        if (!is_openable_address(address)) {
            call.respond(ipc::Reply::failure("only http, https, mailto and tel addresses can be opened"));
            return;
        }
        // The task holds copies of the address and the responder because `call` is only a
        // reference and the task may run after this command has returned.
        kestovar::shell::run_in_background([launcher, address, respond = call.respond] {
            if (kestovar::commands::open_something(launcher, address)) respond(ipc::Reply::success(nullptr));
            else respond(ipc::Reply::failure("the desktop could not open " + address));
        });
    };
    return plugin;
}

Plugin make_log_plugin(std::chrono::system_clock::time_point start) {
    Plugin plugin{"log", {}, {}, {}};
    // The text returned is the reason setup failed; nullopt means it succeeded. `start` is the
    // time given to the factory, not the time setup runs.
    plugin.setup = [start](kestovar::shell::Shell& shell) -> std::optional<std::string> {
        auto started = kestovar::host_log::init(shell.folders.app_log, start);
        if (const auto* error = std::get_if<kestovar::host_log::LogFileError>(&started)) return error->message;
        return std::nullopt;
    };
    plugin.commands["log"] = [](PluginCall& call) {
        if (auto rejection = kestovar::host_log::page_log_command(call.request.args)) call.respond(ipc::Reply::failure(*rejection));
        else call.respond(ipc::Reply::success(nullptr));
    };
    return plugin;
}

// Both commands keep a reference to `client`, so it must outlive the plugin.
Plugin make_crash_bridge_plugin(kestovar::crash_report::Client& client) {
    Plugin plugin{"sentry", {}, {}, {kestovar::crash_report::browser_reporter_script(false)}};
    plugin.commands["envelope"] = [&client](PluginCall& call) {
        // A request without a body stays nullopt, which differs from an empty body. A body that is
        // present is joined into one string first.
        std::optional<std::string> body;
        if (call.request.body) body = call.request.body->joined();
        if (auto rejection = kestovar::crash_report::accept_page_envelope(client, call.request.args, body))
            call.respond(ipc::Reply::failure(*rejection));
        else call.respond(ipc::Reply::success(nullptr));
    };
    plugin.commands["breadcrumb"] = [&client](PluginCall& call) {
        if (auto rejection = kestovar::crash_report::accept_page_breadcrumb(client, call.request.args))
            call.respond(ipc::Reply::failure(*rejection));
        else call.respond(ipc::Reply::success(nullptr));
    };
    return plugin;
}

Plugin make_updater_plugin() {
    namespace updater = kestovar::updater;
    // Setup and both commands share this holder. The inner pointer is null until setup succeeds,
    // and the commands dereference it without a test, so setup must come first.
    auto state = std::make_shared<std::unique_ptr<updater::UpdaterPlugin>>();
    Plugin plugin{"updater", {}, {}, {}};
    // The updater reads its entry of the plugin configuration when it is set up.
    plugin.setup = [state](kestovar::shell::Shell& shell) -> std::optional<std::string> {
        const auto& config = shell.description.config;
        auto read = updater::config_from_plugin_entry(config.plugins.at("updater"), config.version);
        // On an error the holder stays empty and the text goes back to the shell.
        if (const auto* error = std::get_if<std::string>(&read)) return *error;
        *state = std::make_unique<updater::UpdaterPlugin>(std::get<updater::UpdaterConfig>(read), updater::running_application_file());
        return std::nullopt;
    };
    plugin.commands["check"] = [state](PluginCall& call) {
        kestovar::shell::run_in_background([state, args = call.request.args, respond = call.respond] {
            auto answer = (*state)->check(args);
            if (const auto* error = std::get_if<updater::Error>(&answer)) respond(ipc::Reply::failure(error->message));
            else respond(ipc::Reply::success(std::get<nlohmann::json>(answer)));
        });
    };
    plugin.commands["download_and_install"] = [state](PluginCall& call) {
        // A missing "onEvent" reads as JSON null and gives no channel; the installation then runs
        // without sending progress to the page.
        const auto channel = channel_id(call.request.args.value("onEvent", nlohmann::json()));
        // The task takes the shell's address rather than the call, so the shell must outlive the
        // task.
        kestovar::shell::Shell* shell = &call.shell;
        kestovar::shell::run_in_background([state, shell, channel, args = call.request.args, respond = call.respond] {
            const auto on_event = [shell, channel](const nlohmann::json& event) {
                if (!channel) return;
                // Progress arises in the background task, but the page callback has to run on the
                // main thread. The id and the event are copied because this lambda runs later.
                kestovar::shell::run_on_main([shell, id = *channel, event] { shell->run_page_callback(id, event); });
            };
            if (auto error = (*state)->download_and_install(args, on_event)) respond(ipc::Reply::failure(error->message));
            else respond(ipc::Reply::success(nullptr));
        });
    };
    return plugin;
}

}  // namespace kestovar::app
