/*
 * Refuses text by size, then by depth, and only then parses it.
 */
#include "json_limits.h"

namespace kestovar::json_limits {

bool nested_deeper_than(std::string_view text, std::size_t depth) {
    std::size_t open = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is passed over, so the escaped quote in "a\"[" does
            // not end the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // With a depth of 128, the 129th open bracket ends the scan.
            if (++open > depth) return true;
        } else if ((c == ']' || c == '}') && open > 0) {
            // A stray closing bracket at zero is passed over so that the unsigned count cannot
            // wrap.
            --open;
        }
    }
    return false;
}

Result<nlohmann::json> parse_bounded(std::string_view text) {
    if (text.size() > max_text_bytes)
        return Failure{"larger than " + std::to_string(max_text_bytes >> 20) + " MiB", JsonError::too_large};
    if (nested_deeper_than(text, max_depth))
        return Failure{"nested deeper than " + std::to_string(max_depth) + " levels", JsonError::too_deep};
    // The last argument turns parse exceptions off; bad text gives a discarded value instead.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return Failure{"not valid JSON", JsonError::not_json};
    return parsed;
}

}  // namespace kestovar::json_limits
