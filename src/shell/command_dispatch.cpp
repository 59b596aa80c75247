/*
 * Routes a command by its key. A plugin key passes the access policy, then the plugin and command
 * lookups; any other key goes to the host commands, after a check of the calling window.
 */
#include "command_dispatch.h"

#include "command_key.h"
#include "shell_state.h"

namespace kestovar::shell {

void dispatch_command(Shell& shell, const Caller& caller, ipc::Request request, ipc::Responder respond) {
    const std::string key = request.command;
    const std::optional<ipc::PluginCommandKey> plugin_command = ipc::parse_plugin_key(key);
    if (!plugin_command) {
        // Host commands pass no policy, but only our own page in window "main" may send them.
        if (caller.window_label != "main" || !caller.local_origin) {
            respond(ipc::Reply::failure(ipc::command_not_allowed(key)));
            return;
        }
        const HostCommandHandler& host_commands = state_of(shell).host_commands;
        // The handler gets a copy of the responder, so this one can still answer when the handler
        // returns false.
        if (!host_commands || !host_commands(shell, request, respond))
            respond(ipc::Reply::failure(ipc::command_not_found(key)));
        return;
    }
    const auto judgement = judge_call(*shell.description().access_policy, caller, key);
    if (!judgement.ok()) {
        respond(ipc::Reply::failure(judgement.error()));
        return;
    }
    const auto& grants = judgement.value();
    const Plugin* plugin = state_of(shell).find_plugin(plugin_command->plugin);
    if (plugin == nullptr) {
        respond(ipc::Reply::failure("plugin " + plugin_command->plugin + " not found"));
        return;
    }
    const auto found = plugin->commands.find(plugin_command->command);
    if (found == plugin->commands.end()) {
        respond(ipc::Reply::failure(ipc::command_not_found(plugin_command->command)));
        return;
    }
    // The responder moves into the call, so the catch below answers through call.respond. The
    // request and grants are references to locals: a command that answers later must take what it
    // needs before it returns.
    PluginCall call{shell, request, grants, std::move(respond)};
    try {
        found->second(call);
    } catch (const std::exception& error) {
        call.respond(ipc::Reply::failure(error.what()));
    }
}

}  // namespace kestovar::shell
