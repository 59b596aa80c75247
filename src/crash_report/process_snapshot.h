#pragma once

#include <sys/types.h>
#include <sys/user.h>

#include "crash_report_error.h"
#include "result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::crash_report {

struct ThreadSnapshot {
    pid_t tid = 0;
    user_regs_struct regs{};
    user_fpregs_struct fpregs{};
    std::uint64_t stack_start = 0;
    std::string stack;  // memory read from stack_start upwards
};

struct ModuleSnapshot {
    std::uint64_t base = 0;
    std::uint64_t size = 0;
    std::string path;
    std::string build_id;  // raw bytes of the GNU build-id note, empty when the file has none
};

// What the crashing thread told the crash reporter about the signal.
struct CrashSignal {
    pid_t tid = 0;
    int signo = 0;
    int code = 0;
    std::uint64_t address = 0;
    user_regs_struct regs{};
    user_fpregs_struct fpregs{};
};

struct ProcessSnapshot {
    pid_t pid = 0;
    CrashSignal crash;
    std::vector<ThreadSnapshot> threads;  // the crashing thread first
    std::vector<ModuleSnapshot> modules;
    std::string maps;  // the text of /proc/<pid>/maps
};

// Stops every thread of `pid` with ptrace, reads registers, stacks and the mapped modules, and lets them go on.
// The crashing thread (blocked in its signal handler) keeps the registers of the signal's moment.
Result<ProcessSnapshot> snapshot_process(pid_t pid, const CrashSignal& crash);

// Parses /proc/<pid>/maps text into one module per mapped file.
std::vector<ModuleSnapshot> modules_from_maps(const std::string& maps);

// Reads the GNU build id of an ELF file; empty when there is none.
std::string read_build_id(const std::string& path);

}  // namespace kestovar::crash_report
