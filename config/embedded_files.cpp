/*
 * Answers page requests from files held in the program as brotli streams. serve_embedded_request
 * turns a URL into a decoded path and tries candidate keys in turn; get_embedded_file normalises
 * each one, finds it by binary search and decompresses it. For an HTML file the decompressed body
 * is then scanned for what it names, which gives the preload header. The search relies on a table
 * sorted by key in byte order, with keys in the form normalise_key produces. Nothing is cached, so
 * every hit decompresses the file again.
 */
#include "embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kestovar {
namespace {

std::string_view entry_key(const EmbeddedEntry& entry) { return {entry.key, entry.key_length}; }

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::string> decompress(const EmbeddedEntry& entry) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return std::nullopt;
    std::string out;
    std::size_t available_in = entry.value_length;
    const std::uint8_t* next_in = entry.value;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    char buffer[64 * 1024];
    // The whole input is offered at once, so the decoder only has to come back for more room. Each
    // turn hands it an empty 64 KiB buffer; success, an error or a call for more input ends the
    // loop.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = sizeof buffer;
        auto* next_out = reinterpret_cast<std::uint8_t*>(buffer);
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        // available_out now holds the unused part of the buffer, so the difference is what this
        // turn wrote.
        out.append(buffer, sizeof buffer - available_out);
    }
    // A stream that ends early asks for more input: it is broken, not empty.
    const bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
    BrotliDecoderDestroyInstance(state);
    // Bytes left over behind the end of the stream also count as a broken entry, and the partial
    // output is dropped.
    if (!complete) return std::nullopt;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
    // The lead byte gives the length and the first bits, and each further byte adds six. For C3 A9
    // the lead gives 3, then 3 * 64 + 0x29 = 0xE9, a valid sequence of length 2.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned min_code = 0;
    unsigned code = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        min_code = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        min_code = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        min_code = 0x10000;
    } else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // A code below min_code was written with more bytes than it needs: C0 80 decodes to 0, under
    // the 0x80 a two-byte form must reach. Surrogates and codes above 0x10FFFF are no characters
    // either.
    if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The value of the attribute `name` in one tag's text ("" when it has none), and whether the tag has it at all.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // A hit counts only as a whole name with a space before it, so "href" inside "data-href" is
    // passed over and the search goes on. Letter case matters.
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool starts = at > 0 && tag[at - 1] == ' ';
        if (!starts || (end < tag.size() && tag[end] != '=' && tag[end] != ' ' && tag[end] != '/' && tag[end] != '>'))
            continue;
        // A name without a value in double quotes is present but gives "", which callers can tell
        // from an absent attribute.
        if (end >= tag.size() || tag[end] != '=' || end + 1 >= tag.size() || tag[end + 1] != '"') return "";
        const std::size_t value = end + 2;
        const std::size_t close = tag.find('"', value);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(value, close - value);
    }
    return std::nullopt;
}

// One preload for the tag, or "" when it names nothing to preload.
std::string preload_for(std::string_view tag) {
    const bool script = tag.starts_with("<script");
    const auto url = attribute(tag, script ? "src" : "href");
    if (!url || url->empty()) return {};
    if (script) return attribute(tag, "noModule") ? "" : "<" + std::string(*url) + ">; rel=preload; as=script";
    const auto rel = attribute(tag, "rel");
    // Comparing an absent optional with a string gives false, so a tag without rel needs no check
    // of its own.
    if (rel == "stylesheet") return "<" + std::string(*url) + ">; rel=preload; as=style";
    const auto as = attribute(tag, "as");
    if (rel != "preload" || !as || as->empty()) return {};
    std::string link = "<" + std::string(*url) + ">; rel=preload; as=" + std::string(*as);
    // Only the presence of crossorigin is carried over; its value is dropped.
    if (attribute(tag, "crossorigin")) link += "; crossorigin";
    if (const auto type = attribute(tag, "type"); type && !type->empty())
        link += "; type=\"" + std::string(*type) + "\"";
    return link;
}

}  // namespace

std::string preload_links(std::string_view html) {
    std::vector<std::string> links;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const std::string_view rest = html.substr(at);
        // The space after the name keeps out longer names that begin alike, and also a script tag
        // without attributes, which has no address to preload.
        if (!rest.starts_with("<link ") && !rest.starts_with("<script ")) continue;
        const std::size_t end = rest.find('>');
        // An unclosed tag ends the scan, but the links found before it are still returned.
        if (end == std::string_view::npos) break;
        std::string link = preload_for(rest.substr(0, end));
        // Entries are compared as whole text, and the linear search keeps them in document order.
        if (!link.empty() && std::find(links.begin(), links.end(), link) == links.end())
            links.push_back(std::move(link));
    }
    std::string header;
    for (const std::string& link : links) header += (header.empty() ? "" : ", ") + link;
    return header;
}

// Works in two passes, because one character may be spread over several escapes: "%C3%A9" must
// become two bytes before it can be judged as UTF-8. A "+" is left as it is.
std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape that is cut short or has a digit that is not hexadecimal is copied literally,
        // so "100%" stays "100%". A good one such as "%2F" gives 2 * 16 + 15 = 47, the slash.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.push_back(text[i]);
    }
    std::string valid;
    valid.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = utf8_sequence_length(bytes, i);
        // Only one byte is replaced before trying again, so valid text right after a bad byte is
        // kept. A cut-off E2 82 at the end gives two replacement characters.
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++i;
        } else {
            valid.append(bytes, i, length);
            i += length;
        }
    }
    return valid;
}

std::string normalise_key(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Each turn takes the part up to the next slash; the last one sets start to size + 1, which
    // ends the loop. "a/./b/../c" leaves the parts a and c and gives "/a/c".
    while (start <= key.size()) {
        std::size_t end = key.find('/', start);
        if (end == std::string_view::npos) end = key.size();
        const std::string_view part = key.substr(start, end - start);
        if (part == "..") {
            // A ".." with nothing before it is dropped, so "../../x" becomes "/x".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normalised;
    for (const auto part : parts) {
        normalised += '/';
        normalised += part;
    }
    return normalised.empty() ? "/" : normalised;
}

std::optional<std::string> get_embedded_file(const EmbeddedFileSet& files, std::string_view key) {
    const std::string wanted = normalise_key(key);
    // lower_bound gives the first key not less than the wanted one, which may be a different key
    // or the end, hence the check that follows.
    const auto found =
        std::lower_bound(files.entries.begin(), files.entries.end(), wanted,
                         [](const EmbeddedEntry& entry, const std::string& k) { return entry_key(entry) < k; });
    if (found == files.entries.end() || entry_key(*found) != wanted) return std::nullopt;
    return decompress(*found);
}

std::string content_type_for(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},  // route payloads: the router accepts only this
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
    };
    // Each extension includes its dot, so no two entries match the same key and their order does
    // not matter. Case does: "a.PNG" gets the fallback type.
    for (const auto& [extension, type] : types) {
        if (ends_with(key, extension)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<ServedFile> serve_embedded_request(const EmbeddedFileSet& files, std::string_view url,
                                                 std::string_view origin_prefix, const MissReport& on_miss) {
    // The cut comes before decoding, so an escaped "%3F" stays part of the path instead of
    // starting a query.
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    if (path.substr(0, origin_prefix.size()) == origin_prefix) path.remove_prefix(origin_prefix.size());
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string decoded = percent_decode(path);
    if (decoded.empty())
        decoded = "index.html";
    else if (decoded.front() == '/')
        decoded.erase(0, 1);

    // "/docs/intro/" is tried as "docs/intro", "docs/intro.html" and "docs/intro/index.html". The
    // last candidate answers an unknown path with the start page, so the result is empty only if
    // that page cannot be read either.
    const std::array<std::string, 4> candidates = {decoded, decoded + ".html", decoded + "/index.html", "index.html"};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (auto body = get_embedded_file(files, candidates[i])) {
            const std::string key = normalise_key(candidates[i]);
            // The links are read from the body before the next statement moves it into the result.
            std::string links = ends_with(key, ".html") ? preload_links(*body) : std::string();
            return ServedFile{key, content_type_for(key), std::move(*body), std::move(links)};
        }
        // A broken stream is reported as a miss too. After the last candidate the next name is
        // empty.
        if (on_miss)
            on_miss(candidates[i],
                    i + 1 < candidates.size() ? std::string_view(candidates[i + 1]) : std::string_view());
    }
    return std::nullopt;
}

}  // namespace kestovar
