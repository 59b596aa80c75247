/*
 * Turns the raw bytes of a response body into UTF-8 text, with the decoder chosen by the charset
 * parameter of a Content-Type value. decode_body asks charset_label for the label as sent, looks
 * up its trimmed lower-case form in a fixed table, and takes one of three routes: a validity check
 * for UTF-8, surrogate pairing for UTF-16, or a byte table for windows-1252. Malformed input is
 * refused instead of repaired, so a caller gets the whole text or a Failure. No state is kept
 * between calls.
 */
#include "body_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "game_versions.h"
#include "text.h"

namespace kestovar::commands {
namespace {

// Several labels share one value: bodies labelled ISO-8859-1 or ASCII are read as windows-1252
// too.
enum class Charset { utf8, utf16le, utf16be, windows1252 };

// A row of the lookup table. The label must be in lower case, because it is compared exactly with
// the output of trim_lower.
struct Label {
    std::string_view label;
    Charset charset;
};

// Labels of the Encoding Standard for the encodings decoded here.
constexpr std::array labels = {Label{"unicode-1-1-utf-8", Charset::utf8},
                               Label{"unicode11utf8", Charset::utf8},
                               Label{"unicode20utf8", Charset::utf8},
                               Label{"utf-8", Charset::utf8},
                               Label{"utf8", Charset::utf8},
                               Label{"x-unicode20utf8", Charset::utf8},
                               Label{"csunicode", Charset::utf16le},
                               Label{"iso-10646-ucs-2", Charset::utf16le},
                               Label{"ucs-2", Charset::utf16le},
                               Label{"unicode", Charset::utf16le},
                               Label{"unicodefeff", Charset::utf16le},
                               Label{"utf-16", Charset::utf16le},
                               Label{"utf-16le", Charset::utf16le},
                               Label{"unicodefffe", Charset::utf16be},
                               Label{"utf-16be", Charset::utf16be},
                               Label{"ansi_x3.4-1968", Charset::windows1252},
                               Label{"ascii", Charset::windows1252},
                               Label{"cp1252", Charset::windows1252},
                               Label{"cp819", Charset::windows1252},
                               Label{"csisolatin1", Charset::windows1252},
                               Label{"ibm819", Charset::windows1252},
                               Label{"iso-8859-1", Charset::windows1252},
                               Label{"iso-ir-100", Charset::windows1252},
                               Label{"iso8859-1", Charset::windows1252},
                               Label{"iso88591", Charset::windows1252},
                               Label{"iso_8859-1", Charset::windows1252},
                               Label{"iso_8859-1:1987", Charset::windows1252},
                               Label{"l1", Charset::windows1252},
                               Label{"latin1", Charset::windows1252},
                               Label{"us-ascii", Charset::windows1252},
                               Label{"windows-1252", Charset::windows1252},
                               Label{"x-cp1252", Charset::windows1252}};

// Used for the failure text, so the name is that of the decoder, whichever label selected it.
std::string_view charset_name(Charset charset) {
    switch (charset) {
        case Charset::utf8:
            return "UTF-8";
        case Charset::utf16le:
            return "UTF-16LE";
        case Charset::utf16be:
            return "UTF-16BE";
        default:
            return "windows-1252";
    }
}

// Makes parameter names and labels comparable with lower-case constants: " Charset" becomes
// "charset". Text of nothing but white space becomes empty.
std::string trim_lower(std::string_view text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 0x7F can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Strict decoding: an odd length or an unpaired surrogate makes the whole body fail. An empty body
// gives empty text.
std::optional<std::string> decode_utf16(std::string_view body, bool little_endian) {
    // An even size also guarantees that body[i + 1] exists for each unit read below.
    if (body.size() % 2 != 0) return std::nullopt;
    std::string out;
    const auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(body[i]);
        const auto b = static_cast<unsigned char>(body[i + 1]);
        // The bytes 3D D8 are 0xD83D in little-endian order and 0x3DD8 in big-endian order.
        return static_cast<std::uint32_t>(little_endian ? (a | (b << 8)) : ((a << 8) | b));
    };
    for (size_t i = 0; i < body.size(); i += 2) {
        const std::uint32_t first = unit(i);
        // A low surrogate here has no high surrogate before it, since valid pairs are consumed
        // together below.
        if (first >= 0xDC00 && first <= 0xDFFF) return std::nullopt;
        if (first < 0xD800 || first > 0xDBFF) {
            kestovar::helpers::append_utf8(out, first);
            continue;
        }
        // The second half of the pair occupies bytes i + 2 and i + 3, so a high surrogate at the
        // end of the body is refused before reading past it.
        if (i + 3 >= body.size()) return std::nullopt;
        const std::uint32_t second = unit(i + 2);
        if (second < 0xDC00 || second > 0xDFFF) return std::nullopt;
        // Each half carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        kestovar::helpers::append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        // Skips the second half; the loop's own step skips the first.
        i += 2;
    }
    return out;
}

// Cannot refuse a body, because each of the 256 byte values has a code point.
std::string decode_windows1252(std::string_view body) {
    // 0x80 to 0x9F; the five unassigned bytes map to the C1 controls of the same value.
    constexpr std::array<std::uint16_t, 32> high = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        // Outside 0x80 to 0x9F the byte is its own code point. Inside, 0x93 reads high[19], which
        // is 0x201C.
        kestovar::helpers::append_utf8(out, byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : byte);
    }
    return out;
}

}  // namespace

// Gives the value of the first charset parameter with its case kept, so that a failure can quote
// it. Text before the first semicolon is not examined.
std::optional<std::string> charset_label(std::string_view content_type) {
    // Parameters follow the media type, each "name=value", the value possibly quoted.
    size_t at = content_type.find(';');
    while (at != std::string_view::npos) {
        const size_t next = content_type.find(';', at + 1);
        const std::string_view parameter =
            content_type.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        // Advanced before the tests below, so that their continue moves on to the next parameter
        // instead of looping on this one.
        at = next;
        const size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || trim_lower(parameter.substr(0, equals)) != "charset") continue;
        std::string_view value = parameter.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // The size test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

Result<std::string> decode_body(std::string_view body, std::optional<std::string_view> content_type) {
    Charset charset = Charset::utf8;
    // A missing header and a header without a charset both leave the UTF-8 default in place.
    if (const auto label = content_type ? charset_label(*content_type) : std::nullopt) {
        const std::string key = trim_lower(*label);
        const auto known = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.label == key; });
        // Quotes the label as it was sent, not the lower-case key used for the search.
        if (known == labels.end()) return Failure{"could not decode body as " + *label, GameVersionsError::read};
        charset = known->charset;
    }
    std::optional<std::string> text;
    switch (charset) {
        case Charset::utf8:
            // Valid input is copied unchanged; otherwise text stays empty and the common failure
            // below answers.
            if (kestovar::helpers::is_valid_utf8(body)) text = std::string(body);
            break;
        case Charset::utf16le:
        case Charset::utf16be:
            text = decode_utf16(body, charset == Charset::utf16le);
            break;
        case Charset::windows1252:
            text = decode_windows1252(body);
            break;
    }
    if (!text)
        return Failure{"could not decode body as " + std::string(charset_name(charset)), GameVersionsError::read};
    return std::move(*text);
}

}  // namespace kestovar::commands
