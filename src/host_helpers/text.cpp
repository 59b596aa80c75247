/*
 * Checks, repairs and escapes text with GLib's UTF-8 functions. The search for control characters
 * and the escaping of names share one walk over the text and one test, so a name is changed by
 * printable_name exactly when has_control_characters finds something in it. Strings that GLib
 * allocates are copied into a std::string and then freed by GlibText.
 */
#include "text.h"

#include <glib.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>

namespace kestovar::helpers {
namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

bool is_control(gunichar code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// Calls `each` with every character of `text`, as GLib decodes it, and its bytes; a byte that starts no valid
// sequence comes alone and without a code (a NUL among them: GLib decodes none). Stops when `each` answers false.
template <class Each>
void each_character(std::string_view text, Each each) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const gunichar code = g_utf8_get_char_validated(at, end - at);
        // GLib answers -1 for an invalid sequence and -2 for one cut short. Stepping a single byte
        // lets the walk recover: in C3 61, C3 comes alone and 61 is then read as "a".
        const bool stray = code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2);
        const char* next = stray ? at + 1 : g_utf8_next_char(at);
        const std::string_view bytes(at, static_cast<std::size_t>(next - at));
        if (!each(stray ? std::nullopt : std::optional<gunichar>(code), bytes)) return;
        at = next;
    }
}

// Only a NUL counts as a control among the stray bytes.
bool counts_as_control(std::optional<gunichar> code, std::string_view bytes) {
    return code ? is_control(*code) : bytes.front() == '\0';
}

}  // namespace

std::string random_uuid_v4() {
    const GlibText text(g_uuid_string_random(), &g_free);
    return text.get();
}

bool is_valid_utf8(std::string_view text) { return g_utf8_validate_len(text.data(), text.size(), nullptr); }

bool has_control_characters(std::string_view text) {
    bool found = false;
    each_character(text, [&](std::optional<gunichar> code, std::string_view bytes) {
        // Overwriting is enough, as the walk stops at the first control found.
        found = counts_as_control(code, bytes);
        return !found;
    });
    return found;
}

std::string printable_name(std::string_view name) {
    std::string text;
    each_character(name, [&](std::optional<gunichar> code, std::string_view bytes) {
        if (!counts_as_control(code, bytes)) {
            // Stray bytes other than NUL pass unchanged, so the result is valid UTF-8 only if
            // `name` is, apart from its NULs.
            text += bytes;
            return true;
        }
        // Only a NUL gets here without a code, so 0 is its true value.
        const unsigned value = code.value_or(0);
        std::array<char, 12> escaped{};
        std::snprintf(escaped.data(), escaped.size(), value < 0x80 ? "\\x%02X" : "\\u{%04X}", value);
        text += escaped.data();
        return true;
    });
    return text;
}

std::string to_valid_utf8(std::string_view text) {
    const GlibText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
    return valid.get();
}

void append_utf8(std::string& out, char32_t code) {
    char bytes[6];
    // GLib writes up to 6 bytes and no terminator, so its count sets the length.
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), bytes)));
}

std::string hex_text(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // Unsigned, so that a byte such as AF gives the indexes 10 and 15 and never a negative one.
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

}  // namespace kestovar::helpers
