#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app::commands {

bool is_valid_utf8(std::string_view text);
// Invalid sequences become U+FFFD, one for each byte that starts none.
std::string to_valid_utf8(std::string_view text);
// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, std::uint32_t code);

}  // namespace app::commands
