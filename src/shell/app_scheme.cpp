#include "app_scheme.h"

#include "responses.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace kestovar::shell {
namespace {

constexpr std::string_view ipc_prefix = "/__kestovar_ipc/";
constexpr std::string_view chunk_prefix = "/__kestovar_ipc_chunk/";

// Bodies the page sends ahead in pieces, by transfer id; only the main loop touches them.
struct BodyTransfer {
    std::vector<std::string> pieces;
    std::size_t received = 0;
    std::size_t bytes = 0;
};
std::map<std::string, BodyTransfer> body_transfers;
std::size_t pending_transfer_bytes = 0;
constexpr std::size_t max_pending_transfer_bytes = std::size_t{4} << 30;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The whole request body, or nothing when reading it failed part-way (a cut body must never be written).
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t expected_size) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return std::string();
    // Read straight into the string, sized from Content-Length when the page sent one.
    constexpr std::size_t largest_first_size = std::size_t{256} << 20;
    std::string body(std::clamp<std::size_t>(expected_size, 64 * 1024, largest_first_size), '\0');
    std::size_t used = 0;
    gssize count = 0;
    for (;;) {
        if (used == body.size()) body.resize(body.size() * 2);
        count = g_input_stream_read(stream, body.data() + used, body.size() - used, nullptr, nullptr);
        if (count <= 0) break;
        used += static_cast<std::size_t>(count);
    }
    g_object_unref(stream);
    if (count < 0) return std::nullopt;
    body.resize(used);
    return body;
}

std::map<std::string, std::string> read_headers(WebKitURISchemeRequest* request) {
    std::map<std::string, std::string> headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (soup_headers == nullptr) return headers;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
        std::string lower(name);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        headers[lower] = value;
    }
    return headers;
}

// The page that sent the request: window "main" with a page of our own scheme, or something else.
Caller caller_of(WebKitURISchemeRequest* request, const Shell& shell) {
    Caller caller;
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (view != nullptr && view == shell.view) {
        caller.window_label = "main";
        caller.webview_label = "main";
    }
    const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    caller.local_origin = page != nullptr && starts_with(page, std::string(app_origin) + "/");
    return caller;
}

Responder responder_for(WebKitURISchemeRequest* request) {
    g_object_ref(request);
    return [request](IpcReply reply) {
        run_on_main([request, reply = std::move(reply)]() mutable {
            if (!reply.ok) finish_request(request, 400, "text/plain; charset=utf-8", std::move(reply.error));
            else if (reply.bytes) finish_request(request, 200, "application/octet-stream", std::move(*reply.bytes));
            else finish_request(request, 200, "application/json", reply.value.dump());
            g_object_unref(request);
        });
    };
}

// "/__kestovar_ipc_chunk/<transfer>/<index>/<count>": one piece of a body sent ahead.
void handle_chunk(WebKitURISchemeRequest* request, Shell& shell, std::string_view path) {
    const Caller caller = caller_of(request, shell);
    if (caller.window_label != "main" || !caller.local_origin) {
        finish_request(request, 403, "text/plain; charset=utf-8", "body transfers are only for the application's own page");
        return;
    }
    std::string_view rest = path.substr(chunk_prefix.size());
    const auto first = rest.find('/');
    const auto second = first == std::string_view::npos ? first : rest.find('/', first + 1);
    if (second == std::string_view::npos) {
        finish_request(request, 400, "text/plain; charset=utf-8", "malformed body transfer address");
        return;
    }
    const std::string transfer(rest.substr(0, first));
    const std::size_t index = std::strtoull(std::string(rest.substr(first + 1, second - first - 1)).c_str(), nullptr, 10);
    const std::size_t count = std::strtoull(std::string(rest.substr(second + 1)).c_str(), nullptr, 10);
    std::optional<std::string> read = read_body(request, 0);
    if (!read) {
        finish_request(request, 400, "text/plain; charset=utf-8", "the body transfer could not be read");
        return;
    }
    std::string piece = std::move(*read);
    const auto refuse = [&] {
        if (const auto found = body_transfers.find(transfer); found != body_transfers.end()) {
            pending_transfer_bytes -= found->second.bytes;
            body_transfers.erase(found);
        }
        finish_request(request, 400, "text/plain; charset=utf-8", "body transfer refused");
    };
    if (count == 0 || count > 1024 || index >= count || pending_transfer_bytes + piece.size() > max_pending_transfer_bytes) {
        refuse();
        return;
    }
    BodyTransfer& entry = body_transfers[transfer];
    if (entry.pieces.empty()) entry.pieces.resize(count);
    if (entry.pieces.size() != count) {
        refuse();
        return;
    }
    pending_transfer_bytes += piece.size();
    entry.bytes += piece.size();
    if (entry.pieces[index].empty() && !piece.empty()) ++entry.received;
    entry.pieces[index] = std::move(piece);
    finish_request(request, 200, "application/json", "null");
}

// The whole body of a transfer, once every piece has arrived; the transfer ends either way.
std::optional<std::string> take_transfer(const std::string& transfer) {
    const auto found = body_transfers.find(transfer);
    if (found == body_transfers.end()) return std::nullopt;
    BodyTransfer entry = std::move(found->second);
    body_transfers.erase(found);
    pending_transfer_bytes -= entry.bytes;
    if (entry.received != entry.pieces.size()) return std::nullopt;
    std::string body;
    body.reserve(entry.bytes);
    for (std::string& piece : entry.pieces) {
        body += piece;
        std::string().swap(piece);
    }
    return body;
}

void handle_ipc(WebKitURISchemeRequest* request, Shell& shell, std::string_view path) {
    Responder respond = responder_for(request);
    IpcRequest ipc;
    ipc.command = percent_decode(path.substr(ipc_prefix.size()));
    ipc.headers = read_headers(request);
    const auto length = ipc.headers.find("content-length");
    std::optional<std::string> read = read_body(request, length != ipc.headers.end() ? std::strtoull(length->second.c_str(), nullptr, 10) : 0);
    if (!read) {
        respond(IpcReply::failure("the arguments of command " + ipc.command + " could not be read"));
        return;
    }
    std::string body = std::move(*read);
    const auto type = ipc.headers.find("content-type");
    const auto transfer = ipc.headers.find("kestovar-body-transfer");
    if (transfer != ipc.headers.end()) {
        ipc.body = take_transfer(transfer->second);
        if (!ipc.body) {
            respond(IpcReply::failure("the body of command " + ipc.command + " did not arrive whole"));
            return;
        }
    } else if (type != ipc.headers.end() && starts_with(type->second, "application/octet-stream")) {
        ipc.body = std::move(body);
    } else if (!body.empty()) {
        ipc.args = nlohmann::json::parse(body, nullptr, false);
        if (ipc.args.is_discarded() || !ipc.args.is_object()) {
            respond(IpcReply::failure("invalid args for command " + ipc.command + ": expected one JSON object"));
            return;
        }
    }
    dispatch_command(shell, caller_of(request, shell), std::move(ipc), std::move(respond));
}

std::string read_file_bytes(const std::filesystem::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    if (!ok) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

void handle_app_scheme(WebKitURISchemeRequest* request, Shell& shell) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (path != nullptr && starts_with(path, ipc_prefix)) {
        handle_ipc(request, shell, path);
        return;
    }
    if (path != nullptr && starts_with(path, chunk_prefix)) {
        handle_chunk(request, shell, path);
        return;
    }
    const auto log_miss = [&shell](std::string_view missed, std::string_view next) {
        shell.log("debug", "no embedded file " + std::string(missed) + (next.empty() ? "" : ", trying " + std::string(next)));
    };
    auto served = serve_embedded_request(*shell.description.files, webkit_uri_scheme_request_get_uri(request), app_origin, log_miss);
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file answers this request");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    finish_request(request, 200, served->content_type, std::move(served->body));
}

void handle_asset_scheme(WebKitURISchemeRequest* request, Shell& shell) {
    const char* raw = webkit_uri_scheme_request_get_path(request);
    const std::filesystem::path path = percent_decode(raw != nullptr && raw[0] == '/' ? raw + 1 : (raw ? raw : ""));
    const std::map<std::string, std::string> cors = {{"Access-Control-Allow-Origin", app_origin}};
    if (!path.is_absolute() || !shell.asset_scope.allows(path)) {
        shell.log("error", "asset protocol not configured to allow the path: " + path.string());
        finish_request(request, 403, "text/plain", {}, cors);
        return;
    }
    bool ok = false;
    std::string bytes = read_file_bytes(path, ok);
    if (!ok) {
        finish_request(request, 404, "text/plain", {}, cors);
        return;
    }
    finish_request(request, 200, content_type_for(path.string()), std::move(bytes), cors);
}

}  // namespace kestovar::shell
