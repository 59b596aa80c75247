#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestovar {

// One embedded file: its URL path and its bytes as one brotli stream, both in read-only data.
struct EmbeddedEntry {
    const char* key;
    std::size_t key_length;
    const unsigned char* value;
    std::size_t value_length;
};

// The table the build step produces; entries are sorted by key.
struct EmbeddedFileSet {
    std::span<const EmbeddedEntry> entries;
    std::span<const char* const> script_hashes;  // "'sha256-<base64>'" of every script
};

// The web UI's static export, compiled into the program.
const EmbeddedFileSet& embedded_ui_files();

// "index.html", "/./index.html" and "/index.html" name the same entry.
std::string normalise_key(std::string_view key);

// Decompressed bytes of the file, or nothing when the key is absent or its stream is broken.
std::optional<std::string> get_embedded_file(const EmbeddedFileSet& files, std::string_view key);

struct ServedFile {
    std::string key;
    std::string content_type;
    std::string body;
    std::string preload_links;  // for a document, the value of its "Link" header (see preload_links); else empty
};

// Told of each candidate that names no file, and of the candidate tried next.
using MissReport = std::function<void(std::string_view missed, std::string_view next)>;

// Answers a request of the page: cut at "?" or "#", drop the scheme-and-host prefix and one trailing
// "/", percent-decode, then try path, path.html, path/index.html and index.html in that order.
std::optional<ServedFile> serve_embedded_request(const EmbeddedFileSet& files, std::string_view url,
                                                 std::string_view origin_prefix, const MissReport& on_miss = {});

std::string content_type_for(std::string_view key);

// A "Link" header that preloads what the document names: its style sheets, its preloads and its scripts (not
// those for browsers without modules). The web view fetches them as the document arrives, while the page's
// injected scripts run, instead of once its parser reaches each tag.
std::string preload_links(std::string_view html);

// Percent-decoding; invalid UTF-8 in the result becomes U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace kestovar
