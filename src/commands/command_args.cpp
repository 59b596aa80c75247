/*
 * Reads the typed arguments of one command from a JSON object and remembers the first thing wrong
 * with them. Each reader fetches its value through member, checks the type, and reports trouble
 * through reject, which keeps just the first message. Once rejection_ is set, later reads return
 * nothing, so a caller may read all its arguments in a row and test rejection() once before using
 * them.
 */
#include "command_args.h"


#include "json_texts.h"

namespace kestovar::commands {

CommandArguments::CommandArguments(std::string_view command, const nlohmann::json& arguments, PathCheck path_allowed)
    : command_(command), arguments_(arguments), path_allowed_(std::move(path_allowed)) {}

// The pointer leads into arguments_, the object's own copy. Null can mean an earlier rejection,
// arguments that are no object, or an absent key, so callers test rejection_ before they treat
// null as absence.
const nlohmann::json* CommandArguments::member(std::string_view key) {
    if (rejection_) return nullptr;
    if (!arguments_.is_object()) return nullptr;
    const auto found = arguments_.find(key);
    return found == arguments_.end() ? nullptr : &*found;
}

void CommandArguments::reject(std::string_view key, const std::string& reason) {
    // Keeps the message of the first failure in reading order.
    if (rejection_) return;
    rejection_ = "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason;
}

void CommandArguments::reject_type(std::string_view key, const nlohmann::json& found, std::string_view wanted) {
    reject(key, "invalid type: " + describe_unexpected(found) + ", expected " + std::string(wanted));
}

// Absence is an error here, and so is an explicit null, which is reported as a wrong type.
std::optional<std::string> CommandArguments::text(std::string_view key) {
    const auto* value = member(key);
    if (rejection_) return std::nullopt;
    if (value == nullptr) {
        reject(key, "command " + command_ + " missing required key " + std::string(key));
        return std::nullopt;
    }
    if (!value->is_string()) {
        reject_type(key, *value, "a string");
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::string> CommandArguments::path(std::string_view key) {
    auto value = text(key);
    // An empty PathCheck must be tested first, since calling an empty std::function throws. Here
    // it refuses the path. After a failed text read the check is skipped and the earlier rejection
    // stands.
    if (value && !(path_allowed_ && path_allowed_(*value))) {
        reject(key, "forbidden path: " + *value);
        return std::nullopt;
    }
    return value;
}

std::optional<bool> CommandArguments::boolean(std::string_view key) {
    const auto* value = member(key);
    if (rejection_) return std::nullopt;
    if (value == nullptr) {
        reject(key, "command " + command_ + " missing required key " + std::string(key));
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        reject_type(key, *value, "a boolean");
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) {
    const auto* value = member(key);
    if (rejection_) return std::nullopt;
    // The outer optional is filled and the inner one empty: the read succeeded and there is no
    // value. Returning std::nullopt would signal a rejection instead.
    if (value == nullptr || value->is_null()) return std::optional<std::string>{};
    if (!value->is_string()) {
        reject_type(key, *value, "a string");
        return std::nullopt;
    }
    return std::optional<std::string>{value->get<std::string>()};
}

// One element of the wrong type rejects the whole list. An empty array yields an empty list, which
// differs from the none given for null.
std::optional<std::optional<std::vector<std::string>>> CommandArguments::optional_texts(std::string_view key) {
    const auto* value = member(key);
    if (rejection_) return std::nullopt;
    if (value == nullptr || value->is_null()) return std::optional<std::vector<std::string>>{};
    if (!value->is_array()) {
        reject_type(key, *value, "a sequence");
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& element : *value) {
        if (!element.is_string()) {
            // Describes the element, not the array: ["a", 5] is reported as integer `5`, expected
            // a string.
            reject_type(key, element, "a string");
            return std::nullopt;
        }
        texts.push_back(element.get<std::string>());
    }
    return std::optional<std::vector<std::string>>{std::move(texts)};
}

std::string describe_unexpected(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        // The JSON library keeps unsigned and signed integers apart, and reading each in its own
        // type preserves values above the signed 64-bit range.
        case nlohmann::json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case nlohmann::json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case nlohmann::json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
        case nlohmann::json::value_t::string: return "string " + quoted_text(value.get<std::string>());
        case nlohmann::json::value_t::array: return "sequence";
        default: return "map";
    }
}

}  // namespace kestovar::commands
