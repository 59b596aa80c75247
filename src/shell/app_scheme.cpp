/*
 * Answers the page's requests for two URI schemes: one serves files embedded in the program, the
 * other reads files from disk. Each handler finishes its request exactly once on every path, with
 * content, a status or an error. Disk reads happen only after the asset scope has allowed the
 * path.
 */
#include "app_scheme.h"

#include "file_io.h"
#include "responses.h"
#include "shell_state.h"

#include <map>

namespace kestovar::shell {

void handle_app_scheme(WebKitURISchemeRequest* request, Shell& shell) {
    const auto log_miss = [&shell](std::string_view missed, std::string_view next) {
        shell.log("debug",
                  "no embedded file " + std::string(missed) + (next.empty() ? "" : ", trying " + std::string(next)));
    };
    auto served = serve_embedded_request(*shell.description().files, webkit_uri_scheme_request_get_uri(request),
                                         app_origin, log_miss);
    if (!served) {
        // The request does not take ownership of the error, so it is freed here.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file answers this request");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::map<std::string, std::string> headers;
    if (!served->preload_links.empty()) headers.emplace("Link", std::move(served->preload_links));
    finish_request(request, 200, served->content_type, std::move(served->body), headers);
}

void handle_asset_scheme(WebKitURISchemeRequest* request, Shell& shell) {
    const char* raw = webkit_uri_scheme_request_get_path(request);
    // One leading slash is dropped before decoding: "/%2Fhome%2Fa.png" becomes "/home/a.png",
    // while "/home/a.png" becomes relative and gets 403.
    const std::filesystem::path path = percent_decode(raw != nullptr && raw[0] == '/' ? raw + 1 : (raw ? raw : ""));
    // Refusals carry this header too, so the page can read their status across origins.
    const std::map<std::string, std::string> cors = {{"Access-Control-Allow-Origin", app_origin}};
    if (!path.is_absolute() || !state_of(shell).asset_scope.allows(path)) {
        shell.log("error", "asset protocol not configured to allow the path: " + path.string());
        finish_request(request, 403, "text/plain", {}, cors);
        return;
    }
    Result<std::string> bytes = helpers::read_file(path);
    if (!bytes.ok()) {
        finish_request(request, 404, "text/plain", {}, cors);
        return;
    }
    finish_request(request, 200, content_type_for(path.string()), std::move(bytes).value(), cors);
}

}  // namespace kestovar::shell
