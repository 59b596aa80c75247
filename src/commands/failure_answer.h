#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <system_error>

#include "result.h"

namespace kestovar::commands {

// The page's name of why a file command failed ("no_space", "damaged_entry", ...): an errno value or an archive
// reason; "io_error" for any other.
std::string_view reason_name(const std::error_code& code);

// What a file command answers in place of true when it fails: {"reason": reason_name, "values": the values the
// failure names, each a text}.
nlohmann::json failure_answer(const Failure& failure);

}  // namespace kestovar::commands
