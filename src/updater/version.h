#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::updater {

// A semantic version; build metadata is ignored, a pre-release ranks below its release.
struct Version {
    unsigned long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;
};

std::optional<Version> parse_version(std::string_view text);  // accepts a leading "v"
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace kestovar::updater
