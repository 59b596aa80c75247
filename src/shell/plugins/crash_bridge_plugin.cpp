/*
 * Gives the page two commands that pass its envelopes and breadcrumbs to the crash_report client,
 * answering null when one is accepted and the failure otherwise.
 */
#include "crash_bridge_plugin.h"

#include "bridge.h"

namespace kestovar::shell {

Plugin make_crash_bridge_plugin(crash_report::Client& client) {
    Plugin plugin{"sentry", {}, {}, {crash_report::browser_reporter_script(false)}};
    // Both handlers hold client by reference, so it must outlive the plugin.
    plugin.commands["envelope"] = [&client](PluginCall& call) {
        std::optional<std::string> body;
        // Without a request body this stays nullopt, which differs from a body of no bytes.
        if (call.request.body) body = call.request.body->joined();
        if (auto accepted = crash_report::accept_page_envelope(client, call.request.args, body); !accepted.ok())
            call.respond(ipc::Reply::failure(std::move(accepted).error()));
        else
            call.respond(ipc::Reply::success(nullptr));
    };
    plugin.commands["breadcrumb"] = [&client](PluginCall& call) {
        if (auto accepted = crash_report::accept_page_breadcrumb(client, call.request.args); !accepted.ok())
            call.respond(ipc::Reply::failure(std::move(accepted).error()));
        else
            call.respond(ipc::Reply::success(nullptr));
    };
    return plugin;
}

}  // namespace kestovar::shell
