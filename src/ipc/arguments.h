#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestovar::ipc {

// A bad argument; its text reaches the page as the command's rejection.
struct InvalidArgs : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether a command may work on a path the page gave it.
using PathCheck = std::function<bool(const std::string& path)>;

// Reads one command's arguments. A missing or mistyped member throws InvalidArgs, whose text names the key, the
// command and the reason: "invalid args `path` for command `exists`: invalid type: integer `5`, expected a string".
class Arguments {
public:
    // What a member given as null is: plugins read it as left out, host commands refuse it as a wrong type.
    enum class Null { missing, mistyped };

    // `args` must outlive the reader; arguments that are no JSON object have no members.
    Arguments(std::string_view command, const nlohmann::json& args, Null null = Null::missing);

    // T is std::string, bool, int, unsigned, std::uint64_t, std::vector<std::string> or nlohmann::json (any value).
    template <typename T>
    T required(std::string_view key) const;
    // Nothing for a member that is missing or null.
    template <typename T>
    std::optional<T> optional(std::string_view key) const;
    // A text naming a file or folder; one that `allowed` refuses (or any, without it) is a rejection.
    std::string path(std::string_view key, const PathCheck& allowed) const;

    // The member, or nullptr when it is missing (or null, when null is read as missing).
    const nlohmann::json* find(std::string_view key) const;
    [[noreturn]] void reject(std::string_view key, const std::string& reason) const;
    [[noreturn]] void reject_missing(std::string_view key) const;
    [[noreturn]] void reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted) const;

private:
    template <typename T>
    T read(std::string_view key, const nlohmann::json& value) const;

    std::string command_;
    const nlohmann::json& args_;
    Null null_;
};

// The JSON reader's name for a value of the wrong type, as in "integer `5`".
std::string describe_unexpected(const nlohmann::json& value);

}  // namespace kestovar::ipc
