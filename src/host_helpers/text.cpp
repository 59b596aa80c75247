#include "text.h"

#include <glib.h>

#include <memory>

namespace kestovar::helpers {
namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

bool is_control(gunichar code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string random_uuid_v4() {
    const GlibText text(g_uuid_string_random(), &g_free);
    return text.get();
}

bool is_valid_utf8(std::string_view text) { return g_utf8_validate_len(text.data(), text.size(), nullptr); }

bool has_control_characters(std::string_view text) {
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const gunichar code = g_utf8_get_char_validated(at, end - at);
        if (code == static_cast<gunichar>(-1) || code == static_cast<gunichar>(-2)) {
            // A stray byte (NUL among them) is no character: only a NUL counts as a control.
            if (*at == '\0') return true;
            ++at;
            continue;
        }
        if (is_control(code)) return true;
        at = g_utf8_next_char(at);
    }
    return false;
}

std::string to_valid_utf8(std::string_view text) {
    const GlibText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
    return valid.get();
}

void append_utf8(std::string& out, char32_t code) {
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), bytes)));
}

}  // namespace kestovar::helpers
