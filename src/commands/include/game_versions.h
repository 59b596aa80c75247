#pragma once

#include "result.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <system_error>

namespace kestovar::commands {

// Which step of getting the game versions failed.
enum class GameVersionsError {
    fetch = 1,  // no response arrived
    read,       // the response broke off, or its text could not be decoded
    parse,      // the document is not the game-versions document
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(GameVersionsError reason) {
    switch (reason) {
        case GameVersionsError::fetch:
            return "no response arrived";
        case GameVersionsError::read:
            return "the response broke off, or its text could not be decoded";
        case GameVersionsError::parse:
            return "the document is not the game-versions document";
    }
    return {};
}

}  // namespace kestovar::commands

KESTOVAR_REASONS(kestovar::commands, GameVersionsError, "game versions")

namespace kestovar::commands {

// A stalled network must not hold the page's first start for long.
inline constexpr std::chrono::milliseconds default_game_versions_timeout{15000};

// One GET of the game-versions document at `url` through the process-wide HTTP client;
// answers its `windows` member as {"stable", "versions"}, or fails with one of the
// "Failed to fetch/read/parse Minecraft versions: " texts and the step's code.
Result<nlohmann::json> get_bedrock_windows_versions(const std::string& url,
                                                    std::chrono::milliseconds timeout = default_game_versions_timeout);

}  // namespace kestovar::commands
