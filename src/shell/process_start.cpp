/*
 * Works out when this process started, in milliseconds since the epoch, by taking its age on the
 * boot clock from the current wall-clock time.
 */
#include "process_start.h"

#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kestovar::shell {

std::optional<double> process_start_epoch_ms() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // The name in brackets may hold spaces; the fields after it are counted from the third.
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(name_end + 2));
    std::string field;
    // Stops after field 21, so the next read gives field 22, the start time in clock ticks since
    // boot.
    for (int number = 3; number < 22 && fields >> field; ++number) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    timespec boot{};
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_REALTIME, &now);
    // At 100 ticks a second, 5000 ticks are 50000 ms after boot; with 60000 ms of uptime the
    // process is 10000 ms old.
    const double since_start_ms = (boot.tv_sec * 1e3 + boot.tv_nsec / 1e6) - ticks * 1e3 / sysconf(_SC_CLK_TCK);
    return (now.tv_sec * 1e3 + now.tv_nsec / 1e6) - since_start_ms;
}

}  // namespace kestovar::shell
