#pragma once

#include "process_snapshot.h"

#include <string>

namespace kestovar::crash_report {

// Minidump stream types written here.
inline constexpr std::uint32_t minidump_thread_list_stream = 3;
inline constexpr std::uint32_t minidump_module_list_stream = 4;
inline constexpr std::uint32_t minidump_memory_list_stream = 5;
inline constexpr std::uint32_t minidump_exception_stream = 6;
inline constexpr std::uint32_t minidump_system_info_stream = 7;
inline constexpr std::uint32_t minidump_linux_maps_stream = 0x47670009;

// Writes the snapshot as a minidump: system info, thread list with x86-64 contexts and stacks, module list with
// ELF build ids, memory list, exception and the process's memory map.
std::string write_minidump(const ProcessSnapshot& snapshot);

}  // namespace kestovar::crash_report
