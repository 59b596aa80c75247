/*
 * Counts the cores in the affinity mask, or those of the hardware if the mask cannot be read, and
 * answers 1 for an unknown count.
 */
#include "usable_cores.h"

#include <sched.h>

#include <thread>

namespace kestovar::zip_utils {

unsigned usable_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace kestovar::zip_utils
