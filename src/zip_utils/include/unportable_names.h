#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kestovar::zip_utils {

// Names of a tree that cannot all be unpacked everywhere: several that Windows and macOS take for one file
// ("Stone.png" and "stone.png", "café" composed and decomposed), or one that Windows cannot hold ("CON", "a.").
using UnportableNames = std::vector<std::string>;

// The most groups a packaging run reports.
inline constexpr std::size_t max_unportable_groups = 20;

}  // namespace kestovar::zip_utils
