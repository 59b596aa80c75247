/*
 * Parses version text and orders the results by semantic-version precedence. parse_version cuts
 * the text at '+' and then at the first '-', and hands the pieces to split and number; text that
 * does not fit gives nothing, not a partly filled version. compare sees the parsed parts alone, so
 * versions that differ only in build metadata come out equal.
 */
#include "version.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kestovar::updater {

namespace {

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A leading zero is refused, so "0" parses and "01" does not. A value too large for unsigned long
// gives nothing as well.
std::optional<unsigned long> number(std::string_view text) {
    if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    unsigned long value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
    return value;
}

// The parts are views into `text` and last only as long as its characters. Empty parts are kept:
// "1..2" gives "1", "" and "2", so the callers can refuse them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    // Build metadata goes first because it may hold a '-' of its own: "1.2.3+a-b" has no
    // pre-release.
    text = text.substr(0, text.find('+'));
    const auto dash = text.find('-');
    const auto core = split(text.substr(0, dash), '.');
    if (core.size() != 3) return std::nullopt;
    Version version;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major, version.minor = *minor, version.patch = *patch;
    if (dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            if (part.empty()) return std::nullopt;
            version.pre_release.emplace_back(part);
        }
    }
    return version;
}

std::strong_ordering compare(const Version& a, const Version& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    if (a.pre_release.empty() != b.pre_release.empty()) {
        return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    for (std::size_t i = 0; i < std::min(a.pre_release.size(), b.pre_release.size()); ++i) {
        const auto& x = a.pre_release[i];
        const auto& y = b.pre_release[i];
        const bool x_number = all_digits(x), y_number = all_digits(y);
        if (x_number && y_number) {
            if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros: longer is larger
            if (auto c = x <=> y; c != 0) return c;
        } else if (x_number != y_number) {
            // A part of digits ranks below any other: 1.0.0-1 comes before 1.0.0-alpha.
            return x_number ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // The shared parts are equal here, so the longer list ranks higher: 1.0.0-rc is below
    // 1.0.0-rc.1.
    return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace kestovar::updater
