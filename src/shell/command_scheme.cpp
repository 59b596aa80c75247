#include "command_scheme.h"

#include "arguments.h"
#include "body_reader.h"
#include "command_dispatch.h"
#include "gtk_main_window.h"
#include "json_limits.h"
#include "page_files.h"
#include "responses.h"
#include "serial_worker.h"
#include "shell_state.h"
#include "task_runners.h"

#include <libsoup/soup.h>

#include <cctype>
#include <optional>

namespace kestovar::shell {
namespace {

constexpr std::string_view ipc_prefix = "/__kestovar_ipc/";
constexpr const char* plain_text = "text/plain; charset=utf-8";
constexpr const char* listing_content_type = "application/vnd.kestovar.listing";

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
    const GtkMainWindow* window = gtk_window_of(shell);
    if (view != nullptr && window != nullptr && view == window->web_view()) {
        caller.window_label = "main";
        caller.webview_label = "main";
    }
    const char* page = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
    caller.local_origin = page != nullptr && starts_with(page, std::string(app_origin) + "/");
    return caller;
}

// A JSON answer or a folder listing. A large one goes to the page as a file of its text, where the answer's own
// body would reach it in 8 KiB steps; `marked` tells the page's bridge which of the two the file holds.
void finish_with_text(WebKitURISchemeRequest* request, WebKitWebView* view, std::string text, const char* content_type,
                      const char* marked) {
    if (view != nullptr && text.size() > json_answers_by_file_above) {
        // Where no file can be made, the answer goes in its own body, slower but whole.
        if (const auto token = send_text_to_page(view, text); token.ok()) {
            finish_request(request, 200, page_file_content_type,
                           nlohmann::json{{"file", token.value()}, {marked, true}}.dump());
            return;
        }
    }
    finish_request(request, 200, content_type, std::move(text));
}

ipc::Responder responder_for(WebKitURISchemeRequest* request) {
    g_object_ref(request);
    return [request](ipc::Reply reply) {
        run_on_main([request, reply = std::move(reply)]() mutable {
            WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
            if (!reply.ok) {
                finish_request(request, 400, plain_text, std::move(reply.error));
            } else if (reply.file && view != nullptr) {
                // The file goes to the page first: both travel on one channel, in order.
                const std::string token = send_file_to_page(view, reply.file->get());
                finish_request(request, 200, page_file_content_type, nlohmann::json{{"file", token}}.dump());
            } else if (reply.file) {
                finish_request(request, 400, plain_text, "the page that asked for the file is gone");
            } else if (reply.bytes) {
                finish_request(request, 200, "application/octet-stream", std::move(*reply.bytes));
            } else if (reply.listing) {
                finish_with_text(request, view, std::move(*reply.listing), listing_content_type, "listing");
            } else {
                finish_with_text(request, view, reply.value.dump(), "application/json", "json");
            }
            g_object_unref(request);
        });
    };
}

using WorkerRunner = std::function<void(std::function<void()>)>;

// Reads the request's body on `read_on`, turns it into what the main loop needs there (`prepare`), then hands
// that to `done` on the main loop.
template <typename Prepare, typename Done>
void read_body_off_main(WebKitURISchemeRequest* request, std::size_t limit, const WorkerRunner& read_on,
                        Prepare prepare, Done done) {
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

// A command's request once its body is read (JSON arguments or bytes), or why it is refused.
Result<ipc::Request> command_from_body(ipc::Request request, Result<ipc::RequestBody> read, bool json) {
    const std::string& name = request.command;
    if (!read.ok()) {
        if (read.code() == BodyReadError::unreadable)
            return Failure{"the arguments of command " + name + " could not be read", read.code()};
        if (json)
            return Failure{"invalid args for command " + name + ": the arguments are larger than " +
                               std::to_string(json_limits::max_text_bytes >> 20) + " MiB",
                           read.code()};
        return Failure{
            "the body of command " + name + " is larger than " + std::to_string(max_sent_body_bytes >> 20) + " MiB",
            read.code()};
    }
    ipc::RequestBody body = std::move(read).value();
    if (!json) {
        request.body = std::move(body);
        return request;
    }
    if (body.pieces.empty()) return request;
    const std::string text = body.pieces.size() == 1 ? std::move(body.pieces.front()) : body.joined();
    auto parsed = json_limits::parse_bounded(text);
    if (!parsed.ok())
        return Failure{"invalid args for command " + name + ": the arguments are " + parsed.error(), parsed.code()};
    if (!parsed.value().is_object())
        return Failure{"invalid args for command " + name + ": expected one JSON object",
                       ipc::ArgumentError::malformed};
    request.args = std::move(parsed).value();
    return request;
}

}  // namespace

bool is_command_request(std::string_view path) { return starts_with(path, ipc_prefix); }

void handle_command_request(WebKitURISchemeRequest* request, Shell& shell) {
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    ipc::Responder respond = responder_for(request);
    ipc::Request ipc;
    ipc.command = percent_decode(path.substr(ipc_prefix.size()));
    ipc.headers = read_headers(request);
    const auto type = ipc.headers.find("content-type");
    const bool bytes = type != ipc.headers.end() && starts_with(type->second, "application/octet-stream");
    std::optional<std::string> transfer;
    if (const auto found = ipc.headers.find("kestovar-body-transfer"); found != ipc.headers.end())
        transfer = found->second;
    const bool json = !bytes && !transfer;
    const std::size_t limit = json ? json_limits::max_text_bytes : max_sent_body_bytes;
    const Caller caller = caller_of(request, shell);
    const WorkerRunner on_reader = [](std::function<void()> work) { command_body_reader().post(std::move(work)); };
    read_body_off_main(
        request, limit, on_reader,
        [ipc = std::move(ipc), json](Result<ipc::RequestBody> read) mutable {
            return command_from_body(std::move(ipc), std::move(read), json);
        },
        [&shell, caller, respond, transfer](Result<ipc::Request> command) mutable {
            if (command.ok() && transfer) {
                ipc::Request& request = command.value();
                request.body = state_of(shell).body_transfers.take(*transfer);
                if (!request.body)
                    command = Failure{"the body of command " + request.command + " did not arrive whole",
                                      BodyReadError::not_whole};
            }
            if (!command.ok())
                respond(ipc::Reply::failure(std::move(command).error()));
            else
                dispatch_command(shell, caller, std::move(command).value(), std::move(respond));
        });
}

}  // namespace kestovar::shell
