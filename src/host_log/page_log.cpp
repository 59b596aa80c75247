/*
 * Turns a log call of the page into a record of the host log. page_log_command reads its members
 * through ipc::Arguments, maps the page's number with level_from_page and calls log last, once
 * each argument has passed its check.
 */
#include "page_log.h"

#include "arguments.h"
#include "host_log.h"

#include <cstdint>

namespace kestovar::host_log {

std::optional<Level> level_from_page(int value) {
    switch (value) {
        case 1:
            return Level::trace;
        case 2:
            return Level::debug;
        case 3:
            return Level::info;
        case 4:
            return Level::warn;
        case 5:
            return Level::error;
        default:
            return std::nullopt;
    }
}

Result<void> page_log_command(const nlohmann::json& json) {
    // The reader keeps its default for null, so a null level is rejected as missing and a null
    // location gives the plain "webview" target.
    const ipc::Arguments args("log", json);
    const nlohmann::json* level_member = args.find("level");
    if (level_member == nullptr) return args.reject_missing("level");
    if (!level_member->is_number_integer()) return args.reject_type("level", *level_member, "an integer from 1 to 5");
    const auto wide_level = level_member->get<std::int64_t>();
    // The range is checked at 64 bits, before the cast: 4294967299 would otherwise shrink to 3 and
    // pass as Info.
    const auto level =
        wide_level >= 1 && wide_level <= 5 ? level_from_page(static_cast<int>(wide_level)) : std::nullopt;
    if (!level)
        return args.reject(
            "level", "invalid value: integer `" + level_member->dump() + "`, expected one of `1`, `2`, `3`, `4`, `5`",
            ipc::ArgumentError::out_of_range);
    KESTOVAR_TRY(message, args.required<std::string>("message"));
    KESTOVAR_TRY(location, args.optional<std::string>("location"));
    log(*level, location ? "webview:" + *location : std::string("webview"), message);
    return {};
}

}  // namespace kestovar::host_log
