#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestovar::helpers {

// A file the page saves is written whole beside itself under a part name and renamed over it:
// ".<name>.<12 hex digits>.part", the name cut to 200 bytes. Its writer holds the part file locked (flock)
// while it lives, so a part file nobody holds was left by a run that ended during the save.
std::string part_name_beside(std::string_view name, std::uint64_t tag);

// Whether `name` is such a part name.
bool is_part_name_beside(std::string_view name);

}  // namespace kestovar::helpers
