#pragma once

#include "result.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestovar::commands {

// The `charset` parameter of a Content-Type header, if it has one.
std::optional<std::string> charset_label(std::string_view content_type);

// Decodes a response body to UTF-8 by the charset of its Content-Type (UTF-8 when there
// is none). A byte order mark stays in the text. Failure: "could not decode body as <name>".
// Known labels: those of the Encoding Standard for UTF-8, UTF-16LE, UTF-16BE and windows-1252.
Result<std::string> decode_body(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace kestovar::commands
