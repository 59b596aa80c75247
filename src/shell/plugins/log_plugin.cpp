#include "log_plugin.h"

#include "host_log.h"
#include "page_log.h"

namespace kestovar::shell {

Plugin make_log_plugin(std::chrono::system_clock::time_point start) {
    Plugin plugin{"log", {}, {}, {}};
    plugin.setup = [start](Shell& shell) -> Result<void> {
        auto started = host_log::init(shell.folders.app_log, start);
        if (!started.ok()) return Failure{std::move(started).error()};
        return {};
    };
    plugin.commands["log"] = [](PluginCall& call) {
        if (auto logged = host_log::page_log_command(call.request.args); !logged.ok())
            call.respond(ipc::Reply::failure(std::move(logged).error()));
        else
            call.respond(ipc::Reply::success(nullptr));
    };
    return plugin;
}

}  // namespace kestovar::shell
