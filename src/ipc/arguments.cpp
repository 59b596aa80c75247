#include "arguments.h"

#include "json_texts.h"

#include <limits>

namespace kestovar::ipc {

Arguments::Arguments(std::string_view command, const nlohmann::json& args, Null null)
    : command_(command), args_(args), null_(null) {}

const nlohmann::json* Arguments::find(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    const auto found = args_.find(key);
    if (found == args_.end() || (found->is_null() && null_ == Null::missing)) return nullptr;
    return &*found;
}

void Arguments::reject(std::string_view key, const std::string& reason) const {
    throw InvalidArgs("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

void Arguments::reject_missing(std::string_view key) const {
    reject(key, "command " + command_ + " missing required key " + std::string(key));
}

void Arguments::reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted) const {
    reject(key, "invalid type: " + describe_unexpected(found) + ", expected " + std::string(wanted));
}

template <typename T>
T Arguments::required(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) reject_missing(key);
    return read<T>(key, *value);
}

template <typename T>
std::optional<T> Arguments::optional(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return read<T>(key, *value);
}

std::string Arguments::path(std::string_view key, const PathCheck& allowed) const {
    std::string value = required<std::string>(key);
    if (!(allowed && allowed(value))) reject(key, "forbidden path: " + value);
    return value;
}

template <>
std::string Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_string()) reject_type(key, value, "a string");
    return value.get<std::string>();
}

template <>
bool Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_boolean()) reject_type(key, value, "a boolean");
    return value.get<bool>();
}

template <>
std::int64_t Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_number_integer()) reject_type(key, value, "an integer");
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int64_t>::max()})
        reject(key, "invalid value: " + describe_unexpected(value) + ", expected an integer of 64 bits");
    return value.get<std::int64_t>();
}

template <>
std::uint64_t Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_number_integer()) reject_type(key, value, "a non-negative integer");
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
        reject(key, "invalid value: " + describe_unexpected(value) + ", expected a non-negative integer");
    return value.get<std::uint64_t>();
}

template <>
int Arguments::read(std::string_view key, const nlohmann::json& value) const {
    const std::int64_t wide = read<std::int64_t>(key, value);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        reject(key, "invalid value: " + describe_unexpected(value) + ", expected an integer of 32 bits");
    return static_cast<int>(wide);
}

template <>
unsigned Arguments::read(std::string_view key, const nlohmann::json& value) const {
    const std::uint64_t wide = read<std::uint64_t>(key, value);
    if (wide > std::numeric_limits<unsigned>::max())
        reject(key, "invalid value: " + describe_unexpected(value) + ", expected a non-negative integer of 32 bits");
    return static_cast<unsigned>(wide);
}

template <>
std::vector<std::string> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_array()) reject_type(key, value, "a sequence");
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const nlohmann::json& element : value) texts.push_back(read<std::string>(key, element));
    return texts;
}

template <>
nlohmann::json Arguments::read(std::string_view, const nlohmann::json& value) const {
    return value;
}

template std::string Arguments::required(std::string_view) const;
template bool Arguments::required(std::string_view) const;
template int Arguments::required(std::string_view) const;
template unsigned Arguments::required(std::string_view) const;
template std::uint64_t Arguments::required(std::string_view) const;
template std::vector<std::string> Arguments::required(std::string_view) const;
template nlohmann::json Arguments::required(std::string_view) const;
template std::optional<std::string> Arguments::optional(std::string_view) const;
template std::optional<bool> Arguments::optional(std::string_view) const;
template std::optional<int> Arguments::optional(std::string_view) const;
template std::optional<unsigned> Arguments::optional(std::string_view) const;
template std::optional<std::uint64_t> Arguments::optional(std::string_view) const;
template std::optional<std::vector<std::string>> Arguments::optional(std::string_view) const;
template std::optional<nlohmann::json> Arguments::optional(std::string_view) const;

std::string describe_unexpected(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case nlohmann::json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case nlohmann::json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case nlohmann::json::value_t::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case nlohmann::json::value_t::string:
            return "string " + quoted_text(value.get<std::string>());
        case nlohmann::json::value_t::array:
            return "sequence";
        default:
            return "map";
    }
}

}  // namespace kestovar::ipc
