/*
 * Turns a double or a string into display text, one through std::to_chars and the other through a
 * switch over its bytes.
 */
#include "json_texts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestovar::ipc {

std::string float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The longest fixed forms, those of values near the smallest doubles, stay under 350
    // characters, so this buffer is enough.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), result.ptr);
    // 100.0 comes out of to_chars as "100" and gets ".0" here; 1.5 already has its point.
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string quoted_text(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    std::array<char, 12> escape{};
                    std::snprintf(escape.data(), escape.size(), "\\u{%x}", static_cast<unsigned char>(c));
                    quoted += escape.data();
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

}  // namespace kestovar::ipc
