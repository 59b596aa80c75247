#include "game_versions.h"

#include "body_text.h"
#include "http_client.h"
#include "versions_document.h"

namespace kestovar::commands {

VersionsAnswer get_bedrock_windows_versions(const std::string& url, std::chrono::milliseconds timeout) {
    const HttpResponse response = http_get(url, timeout);
    if (!response.head_received) {
        return {.rejection = "Failed to fetch Minecraft versions: " + response.error.value_or("no response")};
    }
    // Any status goes on: an error page fails as a document, not as a fetch.
    if (response.error) return {.rejection = "Failed to read Minecraft versions: " + *response.error};
    const DecodedBody text = decode_body(response.body, response.content_type);
    if (!text.text) return {.rejection = "Failed to read Minecraft versions: " + text.error};
    auto parsed = parse_versions_document(*text.text);
    if (auto* failure = std::get_if<std::string>(&parsed)) {
        return {.rejection = "Failed to parse Minecraft versions: " + *failure};
    }
    auto& windows = std::get<BedrockWindowsVersions>(parsed);
    // Keys are kept sorted, which puts `stable` before `versions` as the page expects.
    return {.versions = nlohmann::json{{"stable", std::move(windows.stable)}, {"versions", std::move(windows.versions)}}};
}

}  // namespace kestovar::commands
