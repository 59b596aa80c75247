/*
 * Turns the stored name bytes of a ZIP entry into UTF-8 text, and cleans or tests "/"-separated
 * names. Decoding takes a valid Unicode path first, then code page 437 for unflagged names, then
 * UTF-8, repaired if need be. The path helpers keep no state and split at "/" alone, so a caller
 * has to turn "\" into "/" before using them, as the extraction plan does.
 */
#include "entry_names.h"

#include "text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kestovar::zip_utils {
namespace {

// Code page 437 from 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<std::uint16_t, 128> cp437_high = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::string from_cp437(std::string_view stored) {
    std::string text;
    text.reserve(stored.size() * 2);
    // ASCII bytes pass unchanged; a higher one indexes the table less 0x80, so 0x81 reads entry 1,
    // U+00FC.
    for (const char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
            continue;
        }
        kestovar::helpers::append_utf8(text, cp437_high[byte - 0x80]);
    }
    return text;
}

}  // namespace

DecodedName decode_entry_name(std::string_view stored, bool utf8_flag, const std::optional<std::string>& unicode_path) {
    // An extra-field name that is not valid UTF-8 is passed over, not repaired: the stored name
    // then decides.
    if (unicode_path && kestovar::helpers::is_valid_utf8(*unicode_path)) return {.text = *unicode_path};
    if (!utf8_flag) return {.text = from_cp437(stored)};
    if (kestovar::helpers::is_valid_utf8(stored)) return {.text = std::string(stored)};
    // Other readers still list such an entry; its invalid bytes alone are lost.
    return {.text = kestovar::helpers::to_valid_utf8(stored), .repaired = true};
}

std::string without_empty_segments(std::string_view name) {
    std::string kept = name.starts_with('/') ? "/" : "";
    size_t start = 0;
    // A last segment ends at the name's size, which puts `start` one past it and ends the loop.
    // After a trailing "/" there is one more pass with an empty segment.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            if (!kept.empty() && !kept.ends_with('/')) kept += '/';
            kept += segment;
        }
        start = end + 1;
    }
    // "a/." has lost its folder mark here and gives "a", while "./" gives an empty name, not "/",
    // which would read as absolute.
    if (name.ends_with('/') && !kept.empty() && !kept.ends_with('/')) kept += '/';
    return kept;
}

// The four tests cover ".." alone, first, last and in the middle; "a..b" and "..a" are ordinary
// names.
bool steps_back(std::string_view name) {
    return name == ".." || name.starts_with("../") || name.ends_with("/..") ||
           name.find("/../") != std::string_view::npos;
}

}  // namespace kestovar::zip_utils
