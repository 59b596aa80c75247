#pragma once

#include <string>
#include <string_view>

namespace kestovar::zip_utils {

// The form under which file systems that ignore case and Unicode normalisation (Windows, macOS) see a name:
// canonically decomposed, case-folded, recomposed. Two names with the same key are one file there. A name that is
// not UTF-8 is only folded in its ASCII letters.
std::string portable_key(std::string_view name);

// Whether Windows cannot hold a file or folder of this name: a device name (CON, PRN, AUX, NUL, COM0 to COM9,
// LPT0 to LPT9, in any case, with any extension) or a name ending in a dot or a space.
bool is_reserved_on_windows(std::string_view name);

}  // namespace kestovar::zip_utils
