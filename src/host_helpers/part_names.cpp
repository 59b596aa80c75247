/*
 * Builds part names and recognises them by their fixed tail, without looking at the file itself.
 */
#include "part_names.h"

#include <algorithm>
#include <cstdio>

namespace kestovar::helpers {
namespace {

constexpr std::size_t tag_digits = 12;
constexpr std::string_view part_suffix = ".part";

}  // namespace

std::string part_name_beside(std::string_view name, std::uint64_t tag) {
    char suffix[32];
    // The mask keeps the low 48 bits, which fit 12 digits, and zeros fill the front: tag 0x1f
    // gives ".00000000001f".
    std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(tag & 0xffffffffffffull));
    return "." + std::string(name.substr(0, 200)) + suffix + std::string(part_suffix);
}

bool is_part_name_beside(std::string_view name) {
    constexpr std::size_t tail = 1 + tag_digits + part_suffix.size();  // ".<digits>.part"
    // The tail is 1 + 12 + 5 = 18 characters, so the shortest name accepted has 20.
    if (name.size() < 2 + tail || name.front() != '.' || !name.ends_with(part_suffix)) return false;
    const std::string_view tag = name.substr(name.size() - tail);
    return tag.front() == '.' && std::all_of(tag.begin() + 1, tag.begin() + 1 + tag_digits,
                                             [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace kestovar::helpers
