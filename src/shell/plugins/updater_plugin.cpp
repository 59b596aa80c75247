/*
 * Builds the updater plugin: a setup hook creates the updater from the configuration, and two
 * commands run its work through answer_in_background and answer with its result. The hook and both
 * commands share one heap slot that stays empty until setup fills it, so setup must succeed before
 * a command runs. Progress events of an installation are posted to the main thread and go from
 * there to a page callback.
 */
#include "updater_plugin.h"

#include "task_runners.h"
#include "updater.h"

#include <memory>

namespace kestovar::shell {
namespace {

// "__CHANNEL__:<id>" or a bare number: the page callback that receives progress events.
std::optional<std::uint64_t> channel_id(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    const std::string prefix = "__CHANNEL__:";
    // "__CHANNEL__:42" and "42" both leave "42". "__CHANNEL__:" leaves nothing and "-1" holds a
    // non-digit, so both end as no channel.
    const std::string digits = text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoull(digits);
}

}  // namespace

Plugin make_updater_plugin() {
    // The commands are created before the updater exists, so they capture this shared slot and
    // look inside it when they are called.
    auto state = std::make_shared<std::unique_ptr<updater::UpdaterPlugin>>();
    Plugin plugin{"updater", {}, {}, {}};
    // The updater reads its entry of the plugin configuration when it is set up.
    plugin.setup = [state](Shell& shell) -> Result<void> {
        const auto& config = shell.description().config;
        auto read = updater::config_from_plugin_entry(config.plugins.at("updater"), config.version);
        if (!read.ok()) return std::move(read).failure();
        *state = std::make_unique<updater::UpdaterPlugin>(std::move(read).value(), updater::running_application_file());
        return {};
    };
    plugin.commands["check"] = [state](PluginCall& call) {
        answer_in_background(call.respond, [state, args = call.request.args] {
            auto answer = (*state)->check(args);
            if (!answer.ok()) return ipc::Reply::failure(std::move(answer).error());
            return ipc::Reply::success(std::move(answer).value());
        });
    };
    plugin.commands["download_and_install"] = [state](PluginCall& call) {
        const auto channel = channel_id(call.request.args.value("onEvent", nlohmann::json()));
        // A plain pointer does not keep the shell alive: it must outlast the background task and
        // the events that task posts.
        Shell* shell = &call.shell;
        answer_in_background(call.respond, [state, shell, channel, args = call.request.args] {
            const auto on_event = [shell, channel](const nlohmann::json& event) {
                // Without a channel the installation still runs; its events are dropped.
                if (!channel) return;
                // The web view may be used from the main thread only. The event is copied because
                // the posted task can run after this reference has ended.
                run_on_main([shell, id = *channel, event] { shell->run_page_callback(id, event); });
            };
            auto installed = (*state)->download_and_install(args, on_event);
            if (!installed.ok()) return ipc::Reply::failure(std::move(installed).error());
            return ipc::Reply::success(nullptr);
        });
    };
    return plugin;
}

}  // namespace kestovar::shell
