#include "command_dispatch.h"

namespace kestovar::shell {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

void dispatch_command(Shell& shell, const Caller& caller, IpcRequest request, Responder respond) {
    const std::string key = request.command;
    if (!starts_with(key, "plugin:")) {
        // Host commands pass no policy, but only our own page in window "main" may send them.
        if (caller.window_label != "main" || !caller.local_origin) {
            respond(IpcReply::failure("Command " + key + " not allowed by ACL"));
            return;
        }
        if (!shell.host_commands || !shell.host_commands(shell, request, respond))
            respond(IpcReply::failure("Command " + key + " not found"));
        return;
    }
    const Judgement judgement = judge_call(*shell.description.access_policy, caller, key);
    if (const auto* refusal = std::get_if<Refusal>(&judgement)) {
        respond(IpcReply::failure(refusal->message));
        return;
    }
    const auto& grants = std::get<std::vector<Grant>>(judgement);
    const std::string_view rest = std::string_view(key).substr(7);
    const auto bar = rest.find('|');
    const std::string plugin_name(rest.substr(0, bar));
    const std::string command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));
    const Plugin* plugin = shell.find_plugin(plugin_name);
    if (plugin == nullptr) {
        respond(IpcReply::failure("plugin " + plugin_name + " not found"));
        return;
    }
    const auto found = plugin->commands.find(command);
    if (found == plugin->commands.end()) {
        respond(IpcReply::failure("Command " + command + " not found"));
        return;
    }
    PluginCall call{shell, request, grants, std::move(respond)};
    try {
        found->second(call);
    } catch (const std::exception& error) {
        call.respond(IpcReply::failure(error.what()));
    }
}

}  // namespace kestovar::shell
