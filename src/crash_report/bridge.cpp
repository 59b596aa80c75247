/*
 * Takes what a page reports and hands it to the crash client, and builds the script that does the
 * reporting in the page. The two accept functions check their input before the client gets it and
 * answer bad input with a failure, while browser_reporter_script writes the debug flag into the
 * bundled text.
 */
#include "bridge.h"

#include "arguments.h"
#include "envelope.h"

namespace kestovar::crash_report {

// The bundled reporter, generated at build time from browser/reporter.js.
extern const unsigned char browser_reporter_bundle[];
extern const std::size_t browser_reporter_bundle_size;

namespace {

// The SDK and our reporter read the debug flag from this global; it is written in as a literal.
constexpr std::string_view debug_placeholder = "__SENTRY_DEBUG__";

}  // namespace

Result<void> accept_page_envelope(Client& client, const nlohmann::json& args, const std::optional<std::string>& body) {
    const ipc::Arguments arguments("envelope", args);
    std::string wire;
    // A raw body takes precedence; the "envelope" argument is then not read.
    if (body) {
        wire = *body;
    } else {
        KESTOVAR_TRY(given, arguments.required<std::string>("envelope"));
        wire = std::move(given);
    }
    auto parsed = parse_envelope(wire);
    if (!parsed.ok()) return arguments.reject("envelope", parsed.error(), ipc::ArgumentError::malformed);
    client.send_envelope(std::move(parsed).value());
    return {};
}

Result<void> accept_page_breadcrumb(Client& client, const nlohmann::json& args) {
    const ipc::Arguments arguments("breadcrumb", args);
    const nlohmann::json* breadcrumb = arguments.find("breadcrumb");
    if (breadcrumb == nullptr) return arguments.reject_missing("breadcrumb");
    // The client silently drops a breadcrumb that is not an object, so the type is checked here to
    // let the caller learn of it.
    if (!breadcrumb->is_object()) return arguments.reject_type("breadcrumb", *breadcrumb, "an object");
    client.add_breadcrumb(*breadcrumb);
    return {};
}

std::string browser_reporter_script(bool debug) {
    std::string script(reinterpret_cast<const char*>(browser_reporter_bundle), browser_reporter_bundle_size);
    const std::string flag = debug ? "true" : "false";
    for (auto at = script.find(debug_placeholder); at != std::string::npos; at = script.find(debug_placeholder, at)) {
        script.replace(at, debug_placeholder.size(), flag);
        // The search resumes behind the inserted literal, so replaced text is not scanned again.
        at += flag.size();
    }
    return script;
}

}  // namespace kestovar::crash_report
