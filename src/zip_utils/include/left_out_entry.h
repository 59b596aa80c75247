#pragma once

#include <string>
#include <string_view>

namespace kestovar::zip_utils {

// Why the extraction passed over an entry whose name the user should hear of.
enum class LeftOutReason {
    nul,
    control_characters,
    leads_outside,
    path_too_long,
    link,
    name_too_long,
    memory_limit,
    unknown_method
};

struct LeftOutEntry {
    std::string name;  // UTF-8; a name holding NUL as helpers::printable_name shows it
    LeftOutReason reason;
};

// The reason as the page names it ("nul", "control_characters", ...).
std::string_view reason_key(LeftOutReason reason);

}  // namespace kestovar::zip_utils
