#include "text.h"

#include <glib.h>

#include <memory>

namespace kestovar::helpers {
namespace {

using GlibText = std::unique_ptr<gchar, decltype(&g_free)>;

}  // namespace

std::string random_uuid_v4() {
    const GlibText text(g_uuid_string_random(), &g_free);
    return text.get();
}

bool is_valid_utf8(std::string_view text) { return g_utf8_validate_len(text.data(), text.size(), nullptr); }

std::string to_valid_utf8(std::string_view text) {
    const GlibText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())), &g_free);
    return valid.get();
}

void append_utf8(std::string& out, char32_t code) {
    char bytes[6];
    out.append(bytes, static_cast<std::size_t>(g_unichar_to_utf8(static_cast<gunichar>(code), bytes)));
}

}  // namespace kestovar::helpers
