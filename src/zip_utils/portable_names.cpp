/*
 * Reduces a name to a key for comparison with GLib's Unicode functions, and tests a name against
 * the rules of Windows. Both fall back on or start from plain ASCII folding, which does not depend
 * on the locale.
 */
#include "portable_names.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kestovar::zip_utils {
namespace {

struct GFree {
    void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFree>;

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay whole.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_folded(std::string_view name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), ascii_lower);
    return folded;
}

// Windows also takes the superscript digits ¹ ² ³ as the number of a COM or LPT port.
bool is_port_number(std::string_view digits) {
    return (digits.size() == 1 && digits[0] >= '0' && digits[0] <= '9') || digits == "\u00b9" || digits == "\u00b2" ||
           digits == "\u00b3";
}

}  // namespace

std::string portable_key(std::string_view name) {
    const auto length = static_cast<gssize>(name.size());
    // With a length given, a zero byte inside the name also fails here, so the calls below that
    // stop at the terminator see the whole name.
    if (!g_utf8_validate(name.data(), length, nullptr)) return ascii_folded(name);
    // Decomposing first makes "É" as one character and "E" with a combining accent fold alike;
    // both end as the single character "é".
    const GText decomposed(g_utf8_normalize(name.data(), length, G_NORMALIZE_NFD));
    if (!decomposed) return ascii_folded(name);
    const GText folded(g_utf8_casefold(decomposed.get(), -1));
    const GText composed(g_utf8_normalize(folded.get(), -1, G_NORMALIZE_NFC));
    return composed ? std::string(composed.get()) : ascii_folded(name);
}

bool is_reserved_on_windows(std::string_view name) {
    if (name.empty()) return false;
    if (name.back() == '.' || name.back() == ' ') return true;
    // The device names hold with any extension, and with spaces before it ("CON .txt").
    std::string stem = ascii_folded(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::array<std::string_view, 4> devices = {"con", "prn", "aux", "nul"};
    if (std::find(devices.begin(), devices.end(), stem) != devices.end()) return true;
    // "com1.txt" leaves "1" and is reserved; "com" leaves nothing and "com10" leaves "10", so
    // neither is.
    return (stem.starts_with("com") || stem.starts_with("lpt")) && is_port_number(std::string_view(stem).substr(3));
}

}  // namespace kestovar::zip_utils
