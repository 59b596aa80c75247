#pragma once

#include "result.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestovar::commands {

// The `windows` member of the game-versions document.
struct BedrockWindowsVersions {
    std::string stable;
    std::vector<std::string> versions;
};

// Parses the game-versions document strictly: `windows` with `stable` and `versions`
// required, other members skipped but checked to be well-formed, nothing after the
// value. A failure is the reader's text with its place, as in
// "missing field `stable` at line 1 column 14".
Result<BedrockWindowsVersions> parse_versions_document(std::string_view text);

}  // namespace kestovar::commands
