#pragma once

#include "client.h"
#include "crash_report_error.h"
#include "result.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace kestovar::crash_report {

// The command-line argument that makes the executable its own crash-handling process.
inline constexpr std::string_view crash_handler_argument = "--kestovar-crash-handler";

// True when this process was started as the crash-handling process (its client then tracks no session of its own).
bool is_crash_handler_invocation(int argc, char** argv);

// In the crash-handling process: serves the parent until it ends and gives the exit code (0), without touching
// anything of the window shell. In any other process: nothing, at once.
std::optional<int> run_crash_handler_if_requested(int argc, char** argv, Client& client);

// The host's side of a running crash reporter: the handling process and the signal handlers that wake it.
class CrashReporter {
public:
    CrashReporter(pid_t handler, int socket);
    // Takes the signal handlers back and lets the handling process end (it sees its socket close).
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    pid_t handler_pid() const { return handler_; }

private:
    pid_t handler_;
    int socket_;
};

// Starts the same executable again as the crash-handling process and installs the handlers of SIGSEGV, SIGBUS,
// SIGILL, SIGFPE and SIGABRT. Gives the reporter, or the reason it could not start (the host then runs without).
Result<std::unique_ptr<CrashReporter>> start_crash_reporter(const Client& client);

}  // namespace kestovar::crash_report
