#include "page_log.h"

#include "host_log.h"

#include <cstdint>

namespace kestovar::host_log {
namespace {

std::string invalid_args(std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `log`: " + std::string(reason);
}

std::string missing_key(std::string_view key) {
    return invalid_args(key, "command log missing required key " + std::string(key));
}

// The JSON reader's words for a value of the wrong kind.
std::string found_kind(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "boolean `" + value.dump() + "`";
        case nlohmann::json::value_t::string: return "string " + value.dump();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
        case nlohmann::json::value_t::number_float: return "floating point `" + value.dump() + "`";
        case nlohmann::json::value_t::array: return "sequence";
        default: return "map";
    }
}

std::string wrong_type(std::string_view key, const nlohmann::json& value, std::string_view wanted) {
    return invalid_args(key, "invalid type: " + found_kind(value) + ", expected " + std::string(wanted));
}

}  // namespace

std::optional<Level> level_from_page(int value) {
    switch (value) {
        case 1: return Level::Trace;
        case 2: return Level::Debug;
        case 3: return Level::Info;
        case 4: return Level::Warn;
        case 5: return Level::Error;
        default: return std::nullopt;
    }
}

std::optional<std::string> page_log_command(const nlohmann::json& args) {
    if (!args.is_object()) {
        return missing_key("level");
    }
    const auto level_member = args.find("level");
    if (level_member == args.end() || level_member->is_null()) {
        return missing_key("level");
    }
    if (!level_member->is_number_integer()) {
        return wrong_type("level", *level_member, "an integer from 1 to 5");
    }
    const auto wide_level = level_member->get<std::int64_t>();
    const auto level = wide_level >= 1 && wide_level <= 5 ? level_from_page(static_cast<int>(wide_level))
                                                          : std::nullopt;
    if (!level) {
        return invalid_args("level", "invalid value: integer `" + level_member->dump() +
                                         "`, expected one of `1`, `2`, `3`, `4`, `5`");
    }

    const auto message = args.find("message");
    if (message == args.end() || message->is_null()) {
        return missing_key("message");
    }
    if (!message->is_string()) {
        return wrong_type("message", *message, "a string");
    }

    std::string target = "webview";
    const auto location = args.find("location");
    if (location != args.end() && !location->is_null()) {
        if (!location->is_string()) {
            return wrong_type("location", *location, "a string");
        }
        target += ":" + location->get<std::string>();
    }

    log(*level, target, message->get_ref<const std::string&>());
    return std::nullopt;
}

}  // namespace kestovar::host_log
