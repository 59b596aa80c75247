#pragma once

#include "result.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::ipc {

// Why an argument was refused.
enum class ArgumentError {
    missing = 1,     // a required member is not there
    mistyped,        // a member of the wrong JSON type
    out_of_range,    // a number the command's type cannot hold
    forbidden_path,  // a path the command may not work on
    malformed,       // arguments that are not in the command's form (a header, a body)
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(ArgumentError reason) {
    switch (reason) {
        case ArgumentError::missing:
            return "a required argument is missing";
        case ArgumentError::mistyped:
            return "an argument has the wrong type";
        case ArgumentError::out_of_range:
            return "a number is outside the range of the command's type";
        case ArgumentError::forbidden_path:
            return "a path the command may not work on";
        case ArgumentError::malformed:
            return "the arguments are not in the command's form";
    }
    return {};
}

}  // namespace kestovar::ipc

KESTOVAR_REASONS(kestovar::ipc, ArgumentError, "ipc arguments")

namespace kestovar::ipc {

// A bad argument; its text reaches the page as the command's rejection.
Failure invalid_args(std::string text, ArgumentError reason);

// Whether a command may work on a path the page gave it.
using PathCheck = std::function<bool(const std::string& path)>;

// Reads one command's arguments. A missing or mistyped member is a failure whose text names the key, the command
// and the reason: "invalid args `path` for command `exists`: invalid type: integer `5`, expected a string".
class Arguments {
public:
    // What a member given as null is: plugins read it as left out, host commands refuse it as a wrong type.
    enum class Null { missing, mistyped };

    // `args` must outlive the reader; arguments that are no JSON object have no members.
    Arguments(std::string_view command, const nlohmann::json& args, Null null = Null::missing);

    // T is std::string, bool, int, unsigned, std::uint64_t, std::vector<std::string> or nlohmann::json (any value).
    template <typename T>
    Result<T> required(std::string_view key) const;
    // Nothing for a member that is missing or null.
    template <typename T>
    Result<std::optional<T>> optional(std::string_view key) const;
    // A text naming a file or folder; one that `allowed` refuses (or any, without it) is a rejection.
    Result<std::string> path(std::string_view key, const PathCheck& allowed) const;

    // The member, or nullptr when it is missing (or null, when null is read as missing).
    const nlohmann::json* find(std::string_view key) const;
    Failure reject(std::string_view key, const std::string& reason, ArgumentError code) const;
    Failure reject_missing(std::string_view key) const;
    Failure reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted) const;

private:
    template <typename T>
    Result<T> read(std::string_view key, const nlohmann::json& value) const;

    std::string command_;
    const nlohmann::json& args_;
    Null null_;
};

// The JSON reader's name for a value of the wrong type, as in "integer `5`".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace kestovar::ipc
