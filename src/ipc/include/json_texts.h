#pragma once

#include <string>
#include <string_view>

namespace kestovar::ipc {

// Texts as the JSON reader writes them into its error messages.
// A float with a decimal point and no exponent, as in "1.5" or "100.0".
std::string float_text(double value);
// A text in double quotes with quotes, backslashes and control characters escaped.
std::string quoted_text(std::string_view text);

}  // namespace kestovar::ipc
