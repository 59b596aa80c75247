#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestovar::zip_utils {

struct DecodedName {
    std::string text;  // UTF-8
    // Flagged as UTF-8 but not valid: each invalid byte became U+FFFD.
    bool repaired = false;
};

// The stored name as the ZIP standard reads it: UTF-8 when the entry is flagged so,
// otherwise code page 437 (plain ASCII either way). `unicode_path` is the UTF-8 name of
// an Info-ZIP Unicode Path extra field that matches the stored name, when there is one.
DecodedName decode_entry_name(std::string_view stored, bool utf8_flag,
                              const std::optional<std::string>& unicode_path = std::nullopt);

}  // namespace kestovar::zip_utils
