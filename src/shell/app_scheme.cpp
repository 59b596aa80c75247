#include "app_scheme.h"

#include "body_reader.h"
#include "json_limits.h"
#include "page_extension/page_files_protocol.h"
#include "page_files.h"
#include "parked_bodies.h"
#include "responses.h"
#include "serial_worker.h"

#include <gio/gunixfdlist.h>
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
constexpr const char* plain_text = "text/plain; charset=utf-8";

// Large bodies the page sent ahead of their command; only the main loop touches them.
ParkedBodies parked_bodies;
guint stale_sweep = 0;
// A body sent with its command (the page sends small ones so) may not be larger than this.
constexpr std::size_t max_sent_body_bytes = std::size_t{64} << 20;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Command bodies are read off the main loop, one command after another, so that commands still reach the
// dispatcher in the order they arrived.
SerialWorker& command_body_reader() {
    static SerialWorker& reader = *new SerialWorker();
    return reader;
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

// A JSON answer; a large one goes to the page as a file of its text.
void finish_with_json(WebKitURISchemeRequest* request, WebKitWebView* view, std::string text) {
    if (view != nullptr && text.size() > json_answers_by_file_above) {
        if (const auto token = send_text_to_page(view, text)) {
            finish_request(request, 200, page_file_content_type, nlohmann::json{{"file", *token}, {"json", true}}.dump());
            return;
        }
    }
    finish_request(request, 200, "application/json", std::move(text));
}

Responder responder_for(WebKitURISchemeRequest* request) {
    g_object_ref(request);
    return [request](IpcReply reply) {
        run_on_main([request, reply = std::move(reply)]() mutable {
            WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
            if (!reply.ok) {
                finish_request(request, 400, plain_text, std::move(reply.error));
            } else if (reply.file && view != nullptr) {
                // The file goes to the page first: both travel on one channel, in order.
                const std::string token = send_file_to_page(view, reply.file->fd());
                finish_request(request, 200, page_file_content_type, nlohmann::json{{"file", token}}.dump());
            } else if (reply.file) {
                finish_request(request, 400, plain_text, "the page that asked for the file is gone");
            } else if (reply.bytes) {
                finish_request(request, 200, "application/octet-stream", std::move(*reply.bytes));
            } else {
                finish_with_json(request, view, reply.json ? std::move(*reply.json) : reply.value.dump());
            }
            g_object_unref(request);
        });
    };
}

using WorkerRunner = std::function<void(std::function<void()>)>;

// Reads the request's body on `read_on`, turns it into what the main loop needs there (`prepare`), then hands
// that to `done` on the main loop.
template <typename Prepare, typename Done>
void read_body_off_main(WebKitURISchemeRequest* request, std::size_t limit, const WorkerRunner& read_on, Prepare prepare,
                        Done done) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    read_on([stream, limit, prepare = std::move(prepare), done = std::move(done)]() mutable {
        auto prepared = prepare(read_body_pieces(stream, limit));
        run_on_main([stream, prepared = std::move(prepared), done = std::move(done)]() mutable {
            // The stream belongs to WebKit's objects, which live on the main loop.
            if (stream != nullptr) g_object_unref(stream);
            done(std::move(prepared));
        });
    });
}

// Drops bodies whose command never came; runs while any body is parked.
void sweep_stale_bodies(Shell& shell) {
    if (stale_sweep != 0 || parked_bodies.empty()) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(parked_bodies.time_out()).count();
    stale_sweep = g_timeout_add_seconds(
        static_cast<guint>(std::max<std::int64_t>(1, seconds / 4)),
        [](gpointer data) -> gboolean {
            if (const std::size_t freed = parked_bodies.drop_stale(ParkedBodies::Clock::now()); freed > 0)
                static_cast<Shell*>(data)->log("warn", "dropped " + std::to_string(freed) + " bytes of bodies whose command never came");
            if (!parked_bodies.empty()) return G_SOURCE_CONTINUE;
            stale_sweep = 0;
            return G_SOURCE_REMOVE;
        },
        &shell);
}

// A command's request once its body is read: JSON arguments or bytes, or why it is refused.
struct ReadCommand {
    IpcRequest request;
    std::optional<std::string> refusal;
};

ReadCommand command_from_body(IpcRequest ipc, std::variant<RequestBody, BodyReadError> read, bool json) {
    ReadCommand command{std::move(ipc), std::nullopt};
    const std::string& name = command.request.command;
    if (const auto* error = std::get_if<BodyReadError>(&read)) {
        if (*error == BodyReadError::unreadable) command.refusal = "the arguments of command " + name + " could not be read";
        else if (json) command.refusal = "invalid args for command " + name + ": the arguments are larger than " +
                                         std::to_string(json_limits::max_text_bytes >> 20) + " MiB";
        else command.refusal = "the body of command " + name + " is larger than " + std::to_string(max_sent_body_bytes >> 20) + " MiB";
        return command;
    }
    RequestBody body = std::move(std::get<RequestBody>(read));
    if (!json) {
        command.request.body = std::move(body);
        return command;
    }
    if (body.pieces.empty()) return command;
    const std::string text = body.pieces.size() == 1 ? std::move(body.pieces.front()) : body.joined();
    auto parsed = json_limits::parse_bounded(text);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
        command.refusal = "invalid args for command " + name + ": the arguments are " + *reason;
    } else if (!std::get<nlohmann::json>(parsed).is_object()) {
        command.refusal = "invalid args for command " + name + ": expected one JSON object";
    } else {
        command.request.args = std::move(std::get<nlohmann::json>(parsed));
    }
    return command;
}

void handle_ipc(WebKitURISchemeRequest* request, Shell& shell, std::string_view path) {
    Responder respond = responder_for(request);
    IpcRequest ipc;
    ipc.command = percent_decode(path.substr(ipc_prefix.size()));
    ipc.headers = read_headers(request);
    const auto type = ipc.headers.find("content-type");
    const bool bytes = type != ipc.headers.end() && starts_with(type->second, "application/octet-stream");
    std::optional<std::string> transfer;
    if (const auto found = ipc.headers.find("kestovar-body-transfer"); found != ipc.headers.end()) transfer = found->second;
    const bool json = !bytes && !transfer;
    const std::size_t limit = json ? json_limits::max_text_bytes : max_sent_body_bytes;
    const Caller caller = caller_of(request, shell);
    const WorkerRunner on_reader = [](std::function<void()> work) { command_body_reader().post(std::move(work)); };
    read_body_off_main(
        request, limit, on_reader,
        [ipc = std::move(ipc), json](std::variant<RequestBody, BodyReadError> read) mutable {
            return command_from_body(std::move(ipc), std::move(read), json);
        },
        [&shell, caller, respond, transfer](ReadCommand command) mutable {
            if (!command.refusal && transfer) {
                command.request.body = parked_bodies.take(*transfer);
                if (!command.request.body) command.refusal = "the body of command " + command.request.command + " did not arrive whole";
            }
            if (command.refusal) respond(IpcReply::failure(std::move(*command.refusal)));
            else dispatch_command(shell, caller, std::move(command.request), std::move(respond));
        });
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

bool handle_page_message(Shell& shell, WebKitUserMessage* message) {
    if (std::string_view(webkit_user_message_get_name(message)) != page_files::body_message) return false;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* files = webkit_user_message_get_fd_list(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")) || files == nullptr ||
        g_unix_fd_list_get_length(files) != 1)
        return true;
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    auto body = std::make_shared<OpenFile>(g_unix_fd_list_get(files, 0, nullptr));
    if (body->fd() < 0 || !parked_bodies.park(token, RequestBody{{}, std::move(body)}, ParkedBodies::Clock::now()))
        shell.log("warn", "a body the page sent ahead was refused: too many bytes are waiting for their commands");
    sweep_stale_bodies(shell);
    return true;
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
