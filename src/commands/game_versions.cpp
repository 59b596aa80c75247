#include "game_versions.h"

#include "body_text.h"
#include "host_log.h"
#include "http_client.h"
#include "versions_document.h"

#include <algorithm>
#include <cctype>

namespace kestovar::commands {
namespace {

struct HttpResponse {
    bool head_received = false;  // false: the request failed before any response arrived
    std::optional<std::string> content_type;
    std::string body;
    std::optional<std::string> error;  // the transfer failed (before or after the head)
};

// The value of a "Content-Type:" header line, or nothing for another line.
std::optional<std::string> content_type_of(std::string_view line) {
    constexpr std::string_view name = "content-type:";
    if (line.size() <= name.size() || !std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return std::nullopt;
    std::string value(line.substr(name.size()));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

// One GET over the process's shared connections. Only http and https are followed, redirects included.
HttpResponse http_get(const std::string& url, std::chrono::milliseconds timeout) {
    HttpResponse response;
    http::Request request{
        .url = url, .protocols = "http,https", .max_redirects = 10, .timeout = timeout, .shared_connections = true};
    request.on_body = [&response](std::string_view piece, const http::TransferState&) {
        response.body.append(piece);
        return true;
    };
    request.on_header = [&response](std::string_view line, const http::TransferState& state) {
        if (line.starts_with("HTTP/")) response.content_type.reset();  // a new response, maybe after a redirect
        if (auto type = content_type_of(line)) response.content_type = std::move(type);
        if (line != "\r\n" && line != "\n") return;
        const long status = state.status();
        if (status < 200) return;
        response.head_received = true;
        using host_log::Level;
        const Level level = status >= 500 ? Level::error : status >= 400 ? Level::warn : Level::info;
        host_log::log(level, "app::commands::http", "request completed");
    };
    host_log::info("sending request", "app::commands::http");
    const http::Outcome outcome = http::perform(request);
    if (outcome.failure) response.error = outcome.failure_detail.empty() ? *outcome.failure : outcome.failure_detail;
    return response;
}

}  // namespace

Result<nlohmann::json> get_bedrock_windows_versions(const std::string& url, std::chrono::milliseconds timeout) {
    const HttpResponse response = http_get(url, timeout);
    if (!response.head_received)
        return Failure{"Failed to fetch Minecraft versions: " + response.error.value_or("no response"),
                       GameVersionsError::fetch};
    // Any status goes on: an error page fails as a document, not as a fetch.
    if (response.error)
        return Failure{"Failed to read Minecraft versions: " + *response.error, GameVersionsError::read};
    const auto text = decode_body(response.body, response.content_type);
    if (!text.ok()) return Failure{"Failed to read Minecraft versions: " + text.error(), GameVersionsError::read};
    auto parsed = parse_versions_document(text.value());
    if (!parsed.ok()) return Failure{"Failed to parse Minecraft versions: " + parsed.error(), GameVersionsError::parse};
    auto& windows = parsed.value();
    // Keys are kept sorted, which puts `stable` before `versions` as the page expects.
    return nlohmann::json{{"stable", std::move(windows.stable)}, {"versions", std::move(windows.versions)}};
}

}  // namespace kestovar::commands
