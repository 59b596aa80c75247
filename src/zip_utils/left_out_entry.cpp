/*
 * Gives each reason a fixed key through a switch without a default, so a compiler that warns about
 * unhandled enumerators points at a newly added one. The views refer to string literals, so
 * callers may keep them.
 */
#include "left_out_entry.h"

namespace kestovar::zip_utils {

std::string_view reason_key(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::nul:
            return "nul";
        case LeftOutReason::control_characters:
            return "control_characters";
        case LeftOutReason::leads_outside:
            return "leads_outside";
        case LeftOutReason::path_too_long:
            return "path_too_long";
        case LeftOutReason::link:
            return "link";
        case LeftOutReason::name_too_long:
            return "name_too_long";
        case LeftOutReason::memory_limit:
            return "memory_limit";
        case LeftOutReason::unknown_method:
            return "unknown_method";
    }
    return "";
}

}  // namespace kestovar::zip_utils
