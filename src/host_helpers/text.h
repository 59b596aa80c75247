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

// Appends the UTF-8 form of one Unicode code point.
void append_utf8(std::string& out, char32_t code);

}  // namespace kestovar::helpers
