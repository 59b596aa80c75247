#pragma once

#include "result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace kestovar::json_limits {

// Why a text is refused.
enum class JsonError {
    too_large = 1,
    too_deep,
    not_json,
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(JsonError reason) {
    switch (reason) {
        case JsonError::too_large:
            return "the JSON text is larger than its limit";
        case JsonError::too_deep:
            return "the JSON text nests deeper than its limit";
        case JsonError::not_json:
            return "the text is not JSON";
    }
    return {};
}

}  // namespace kestovar::json_limits

KESTOVAR_REASONS(kestovar::json_limits, JsonError, "json limits")

namespace kestovar::json_limits {

// JSON from the page carries paths and options, never file bytes: anything larger or deeper is refused
// before it is parsed, so that copying or writing it out (both recursive) cannot exhaust the stack or memory.
inline constexpr std::size_t max_text_bytes = std::size_t{4} << 20;
inline constexpr std::size_t max_depth = 128;

// True when arrays and objects in `text` nest deeper than `depth`; brackets inside strings do not count.
bool nested_deeper_than(std::string_view text, std::size_t depth);

// `text` parsed, or why it is refused: "larger than 4 MiB", "nested deeper than 128 levels" or "not valid JSON",
// with the JsonError of each.
Result<nlohmann::json> parse_bounded(std::string_view text);

}  // namespace kestovar::json_limits
