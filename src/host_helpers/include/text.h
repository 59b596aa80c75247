#pragma once

#include <string>
#include <string_view>

namespace kestovar::helpers {

// A random (version 4) UUID in lower-case text, from GLib's random source.
std::string random_uuid_v4();

// True when `text` is well-formed UTF-8 holding no NUL byte (every text here ends up in a C string).
bool is_valid_utf8(std::string_view text);

// `text` with each byte that starts no valid sequence, and each NUL, replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// True when `text` holds a control character (C0, DEL, C1) or a bidirectional control
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069): such a name can hide what it
// is in a listing, a log line or a terminal.
bool has_control_characters(std::string_view text);

// The name as a log line can show it: each control character of has_control_characters written out, as \xNN
// below U+0080 (NUL among them) and as \u{XXXX} above.
std::string printable_name(std::string_view name);

// Each byte as two lower-case hexadecimal digits.
std::string hex_text(std::string_view bytes);

// Appends the UTF-8 form of one Unicode code point.
void append_utf8(std::string& out, char32_t code);

}  // namespace kestovar::helpers
