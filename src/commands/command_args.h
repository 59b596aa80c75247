#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::commands {

// Whether a command may work on a path the page gave it.
using PathCheck = std::function<bool(const std::string& path)>;

// Reads one command's arguments in order. The first missing or mistyped member is kept
// as the rejection text and every later read answers nothing.
class CommandArguments {
public:
    CommandArguments(std::string_view command, const nlohmann::json& arguments, PathCheck path_allowed = {});

    std::optional<std::string> text(std::string_view key);
    // A text naming a file or folder; one that `path_allowed` refuses (or any, without it) is a rejection.
    std::optional<std::string> path(std::string_view key);
    std::optional<bool> boolean(std::string_view key);
    // Missing or null members are none; the outer optional is empty after a rejection.
    std::optional<std::optional<std::string>> optional_text(std::string_view key);
    std::optional<std::optional<std::vector<std::string>>> optional_texts(std::string_view key);

    const std::optional<std::string>& rejection() const { return rejection_; }

private:
    const nlohmann::json* member(std::string_view key);
    void reject(std::string_view key, const std::string& reason);
    void reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted);

    std::string command_;
    nlohmann::json arguments_;
    PathCheck path_allowed_;
    std::optional<std::string> rejection_;
};

// The JSON reader's name for a value of the wrong type, as in "integer `5`".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace kestovar::commands
