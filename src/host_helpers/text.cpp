#include "text.h"

#include <glib.h>

#include <memory>

namespace kestovar::helpers {
namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

// GLib's UTF-8 functions stop at a NUL byte; the text is handed over between NULs.
template <typename Piece>
void for_each_piece(std::string_view text, Piece piece) {
    for (std::size_t start = 0;;) {
        const std::size_t nul = text.find('\0', start);
        if (!piece(text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start))) return;
        if (nul == std::string_view::npos) return;
        start = nul + 1;
    }
}

}  // namespace

std::string random_uuid_v4() {
    const GlibText text(g_uuid_string_random(), &g_free);
    return text.get();
}

bool is_valid_utf8(std::string_view text) {
    bool valid = true;
    for_each_piece(text, [&](std::string_view piece) {
        valid = g_utf8_validate_len(piece.data(), piece.size(), nullptr);
        return valid;
    });
    return valid;
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    bool first = true;
    for_each_piece(text, [&](std::string_view piece) {
        if (!first) out += '\0';
        first = false;
        const GlibText valid(g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size())), &g_free);
        out += valid.get();
        return true;
    });
    return out;
}

void append_utf8(std::string& out, char32_t code) {
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), bytes)));
}

}  // namespace kestovar::helpers
