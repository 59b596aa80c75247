/*
 * Checks and converts the JSON arguments of one command and words its rejections. required and
 * optional look a member up with find and hand it to the read specialisation of the wanted type,
 * which tests the JSON type before it converts, so that a mismatch becomes a Failure and not an
 * exception of the JSON library. The reject functions share one text frame and add an
 * ArgumentError. The templates are defined here, so other sources can use just the types
 * instantiated near the end.
 */
#include "arguments.h"

#include "json_texts.h"

#include <limits>

namespace kestovar::ipc {

Failure invalid_args(std::string text, ArgumentError reason) { return {std::move(text), reason}; }

Arguments::Arguments(std::string_view command, const nlohmann::json& args, Null null)
    : command_(command), args_(args), null_(null) {}

// With {"path": null}, Null::missing gives nullptr and so a missing key, while Null::mistyped
// gives a pointer to the null, which a read for a string then refuses as a wrong type. The pointer
// leads into the caller's JSON and is valid as long as that is.
const nlohmann::json* Arguments::find(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    const auto found = args_.find(key);
    if (found == args_.end() || (found->is_null() && null_ == Null::missing)) return nullptr;
    return &*found;
}

// Only builds the failure; the caller has to return it.
Failure Arguments::reject(std::string_view key, const std::string& reason, ArgumentError code) const {
    return invalid_args("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason, code);
}

// The frame and the reason both name key and command: "invalid args `path` for command `exists`:
// command exists missing required key path".
Failure Arguments::reject_missing(std::string_view key) const {
    return reject(key, "command " + command_ + " missing required key " + std::string(key), ArgumentError::missing);
}

Failure Arguments::reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted) const {
    return reject(key, "invalid type: " + describe_unexpected(found) + ", expected " + std::string(wanted),
                  ArgumentError::mistyped);
}

template <typename T>
Result<T> Arguments::required(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return reject_missing(key);
    return read<T>(key, *value);
}

template <typename T>
Result<std::optional<T>> Arguments::optional(std::string_view key) const {
    const nlohmann::json* value = find(key);
    // The second test matters under Null::mistyped, where find returns a null member: an optional
    // one still counts as left out. A present member of the wrong type is a failure, not an empty
    // result.
    if (value == nullptr || value->is_null()) return std::optional<T>();
    KESTOVAR_TRY(read_value, read<T>(key, *value));
    return std::optional<T>(std::move(read_value));
}

Result<std::string> Arguments::path(std::string_view key, const PathCheck& allowed) const {
    KESTOVAR_TRY(value, required<std::string>(key));
    // An empty PathCheck refuses each path. Testing it first also avoids calling an empty
    // std::function, which would throw.
    if (!(allowed && allowed(value))) return reject(key, "forbidden path: " + value, ArgumentError::forbidden_path);
    return value;
}

template <>
Result<std::string> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_string()) return reject_type(key, value, "a string");
    return value.get<std::string>();
}

template <>
Result<bool> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_boolean()) return reject_type(key, value, "a boolean");
    return value.get<bool>();
}

template <>
Result<std::int64_t> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    // True for signed and unsigned storage but not for floating point, so 5.0 is refused as a
    // wrong type.
    if (!value.is_number_integer()) return reject_type(key, value, "an integer");
    // The parser stores non-negative integers as unsigned. Without this test 9223372036854775808
    // would come out of the conversion as a negative number.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int64_t>::max()})
        return reject(key, "invalid value: " + describe_unexpected(value) + ", expected an integer of 64 bits",
                      ArgumentError::out_of_range);
    return value.get<std::int64_t>();
}

template <>
Result<std::uint64_t> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_number_integer()) return reject_type(key, value, "a non-negative integer");
    // Looks at the value and not just the storage, since JSON built in code can hold a
    // non-negative number as signed. A -1 let through would become 18446744073709551615.
    if (!value.is_number_unsigned() && value.get<std::int64_t>() < 0)
        return reject(key, "invalid value: " + describe_unexpected(value) + ", expected a non-negative integer",
                      ArgumentError::out_of_range);
    return value.get<std::uint64_t>();
}

// Narrows the 64-bit result, so 3000000000 passes the first read and is refused here. It has to
// stand after the std::int64_t specialisation, because a specialisation must be declared before
// its first use.
template <>
Result<int> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    KESTOVAR_TRY(wide, read<std::int64_t>(key, value));
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return reject(key, "invalid value: " + describe_unexpected(value) + ", expected an integer of 32 bits",
                      ArgumentError::out_of_range);
    return static_cast<int>(wide);
}

// The 64-bit read has already refused negative numbers, so only the upper limit is left:
// 4294967295 passes, 4294967296 does not.
template <>
Result<unsigned> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    KESTOVAR_TRY(wide, read<std::uint64_t>(key, value));
    if (wide > std::numeric_limits<unsigned>::max())
        return reject(key,
                      "invalid value: " + describe_unexpected(value) + ", expected a non-negative integer of 32 bits",
                      ArgumentError::out_of_range);
    return static_cast<unsigned>(wide);
}

template <>
Result<std::vector<std::string>> Arguments::read(std::string_view key, const nlohmann::json& value) const {
    if (!value.is_array()) return reject_type(key, value, "a sequence");
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const nlohmann::json& element : value) {
        // The first bad element fails the whole list. The text names the list's key, not the
        // position: ["a", 5] gives "invalid type: integer `5`, expected a string".
        KESTOVAR_TRY(text, read<std::string>(key, element));
        texts.push_back(std::move(text));
    }
    return texts;
}

// Accepts any JSON type. A required null gets this far only under Null::mistyped, as find
// otherwise reports it missing.
template <>
Result<nlohmann::json> Arguments::read(std::string_view, const nlohmann::json& value) const {
    return value;
}

// Other sources see only the declarations, so a type without a line here fails at link time. A new
// type needs its read specialisation and its lines for required and optional.
template Result<std::string> Arguments::required(std::string_view) const;
template Result<bool> Arguments::required(std::string_view) const;
template Result<int> Arguments::required(std::string_view) const;
template Result<unsigned> Arguments::required(std::string_view) const;
template Result<std::uint64_t> Arguments::required(std::string_view) const;
template Result<std::vector<std::string>> Arguments::required(std::string_view) const;
template Result<nlohmann::json> Arguments::required(std::string_view) const;
template Result<std::optional<std::string>> Arguments::optional(std::string_view) const;
template Result<std::optional<bool>> Arguments::optional(std::string_view) const;
template Result<std::optional<int>> Arguments::optional(std::string_view) const;
template Result<std::optional<unsigned>> Arguments::optional(std::string_view) const;
template Result<std::optional<std::uint64_t>> Arguments::optional(std::string_view) const;
template Result<std::optional<std::vector<std::string>>> Arguments::optional(std::string_view) const;
template Result<std::optional<nlohmann::json>> Arguments::optional(std::string_view) const;

std::string describe_unexpected(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        // The two storage kinds are read separately, so that neither a value above the signed
        // range nor a negative one is printed wrongly.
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
        // Objects end here, and so do the library's binary and discarded values.
        default:
            return "map";
    }
}

}  // namespace kestovar::ipc
