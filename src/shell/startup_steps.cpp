#include "startup_steps.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace kestovar::shell {
namespace {

struct Step {
    std::string_view name;
    double at_epoch_ms;
    double main_thread_cpu_ms;
};

std::vector<Step>& steps() {
    static std::vector<Step> noted;
    return noted;
}

// Processor time the calling thread has used since the process began: the load on the machine moves it far
// less than the time on the clock.
double thread_cpu_ms() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
}

template <typename Value>
std::string steps_text(Value value) {
    std::string text;
    for (const Step& step : steps()) {
        if (!text.empty()) text += ", ";
        text += std::string(step.name) + " " + std::to_string(std::lround(value(step))) + " ms";
    }
    return text;
}

}  // namespace

void mark_startup_step(std::string_view name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    steps().push_back({name, std::chrono::duration<double, std::milli>(now).count(), thread_cpu_ms()});
}

std::string startup_steps_text(double process_start_epoch_ms) {
    return steps_text([process_start_epoch_ms](const Step& step) { return step.at_epoch_ms - process_start_epoch_ms; });
}

std::string startup_steps_cpu_text() {
    return steps_text([](const Step& step) { return step.main_thread_cpu_ms; });
}

}  // namespace kestovar::shell
