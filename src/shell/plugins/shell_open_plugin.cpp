/*
 * Lets the page open an address with the desktop launcher, after checking the address's scheme and
 * refusing a choice of program.
 */
#include "shell_open_plugin.h"

#include "arguments.h"
#include "open_something.h"
#include "task_runners.h"

namespace kestovar::shell {

bool is_openable_address(std::string_view address) {
    for (const std::string_view scheme : {"http://", "https://", "mailto:", "tel:"}) {
        // The address must go on after the scheme, so "tel:" alone is refused and "tel:1" passes.
        // The comparison is case-sensitive.
        if (address.size() > scheme.size() && address.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

Plugin make_shell_open_plugin(std::string launcher) {
    Plugin plugin{"shell", {}, {}, {}};
    plugin.commands["open"] = [launcher](PluginCall& call) {
        const ipc::Arguments args("open", call.request.args);
        const Result<std::string> path = args.required<std::string>("path");
        if (!path.ok()) {
            call.respond(ipc::Reply::failure(path.error()));
            return;
        }
        const std::string& address = path.value();
        if (args.find("with") != nullptr) {
            call.respond(ipc::Reply::failure("opening with a chosen program is not allowed"));
            return;
        }
        if (!is_openable_address(address)) {
            call.respond(ipc::Reply::failure("only http, https, mailto and tel addresses can be opened"));
            return;
        }
        // The job holds copies of the launcher and the address, since `address` refers to a local
        // that is gone once this handler returns. The reply is sent from the job's result, not
        // from here.
        answer_in_background(call.respond, [launcher, address] {
            if (commands::open_something(launcher, address)) return ipc::Reply::success(nullptr);
            return ipc::Reply::failure("the desktop could not open " + address);
        });
    };
    return plugin;
}

}  // namespace kestovar::shell
