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

// The groups as one text: the names of a group joined by " / ", the groups by ", ".
inline std::string listed_names(const std::vector<UnportableNames>& groups) {
    std::string listed;
    for (const auto& group : groups) {
        std::string names;
        for (const auto& name : group) names += (names.empty() ? "" : " / ") + name;
        listed += (listed.empty() ? "" : ", ") + names;
    }
    return listed;
}

}  // namespace kestovar::zip_utils
