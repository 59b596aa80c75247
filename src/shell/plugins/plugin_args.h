#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace kestovar::shell {

// A bad argument; its text reaches the page as the command's rejection.
struct InvalidArgs : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The argument `key` of `command` as T; missing or mistyped ones are rejected with a clear text.
template <typename T>
T required_arg(const nlohmann::json& args, const char* key, const std::string& command) {
    const auto found = args.find(key);
    if (found == args.end() || found->is_null())
        throw InvalidArgs("invalid args `" + std::string(key) + "` for command `" + command + "`: command " + command +
                          " missing required key " + key);
    try {
        return found->get<T>();
    } catch (const nlohmann::json::exception&) {
        throw InvalidArgs("invalid args `" + std::string(key) + "` for command `" + command + "`: wrong type");
    }
}

template <typename T>
std::optional<T> optional_arg(const nlohmann::json& args, const char* key, const std::string& command) {
    const auto found = args.find(key);
    if (found == args.end() || found->is_null()) return std::nullopt;
    return required_arg<T>(args, key, command);
}

}  // namespace kestovar::shell
