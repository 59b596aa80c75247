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

// A "/"-separated name without its "." segments and the empty ones between separators, as the extraction
// resolves it: "./a//b" names what "a/b" names. A leading "/" stays (the name is refused as absolute), and so
// does a trailing one (the entry is a folder). The page's analysis takes names apart the same way.
std::string without_empty_segments(std::string_view name);

// Whether a "/"-separated name holds a ".." segment.
bool steps_back(std::string_view name);

}  // namespace kestovar::zip_utils
