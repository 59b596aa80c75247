#pragma once

#include "result.h"

#include <system_error>

namespace kestovar::crash_report {

// Crash reporting's own reasons for failing, beside the errno of a failed system call.
enum class CrashReportError {
    bad_address = 1,  // the crash-report service address does not read
    bad_envelope,     // an envelope that does not read
    no_memory_map,    // the crashed process's memory map is empty
    already_running,  // the crash reporter was started before
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(CrashReportError reason) {
    switch (reason) {
        case CrashReportError::bad_address:
            return "the crash-report service address does not read";
        case CrashReportError::bad_envelope:
            return "the envelope does not read";
        case CrashReportError::no_memory_map:
            return "the crashed process's memory map is empty";
        case CrashReportError::already_running:
            return "the crash reporter was started before";
    }
    return {};
}

}  // namespace kestovar::crash_report

KESTOVAR_REASONS(kestovar::crash_report, CrashReportError, "crash report")
