/*
 * Connects the page and the shell's setup to the host log: setup opens the log in the
 * application's log folder, and the "log" command hands the page's arguments to it.
 */
#include "log_plugin.h"

#include "host_log.h"
#include "page_log.h"

#include <cstdio>

namespace kestovar::shell {

Plugin make_log_plugin(std::chrono::system_clock::time_point start) {
    Plugin plugin{"log", {}, {}, {}};
    plugin.setup = [start](Shell& shell) -> Result<void> {
        auto started = host_log::init(shell.folders().app_log, start);
        if (started.ok()) return {};
        // A log folder that cannot be used costs the log file, not the run.
        host_log::init_console_only();
        const std::string notice = "The log folder " + shell.folders().app_log.string() + " cannot be used (" +
                                   started.error() + "): this run logs to standard output only";
        std::fprintf(stderr, "kestovar: %s\n", notice.c_str());
        // Runs after init_console_only, so the notice goes through the fallback log.
        host_log::warn(notice);
        shell.emit(std::string(host_log_event), {{"level", host_log_warn_level}, {"message", notice}});
        // Both paths of the setup return success, so a log folder that cannot be used is never
        // reported as a failed setup.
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
