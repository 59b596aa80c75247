#include "startup_steps.h"

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace kestovar::shell {
namespace {

std::vector<std::pair<std::string_view, double>>& steps() {
    static std::vector<std::pair<std::string_view, double>> noted;
    return noted;
}

}  // namespace

void mark_startup_step(std::string_view name) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    steps().emplace_back(name, std::chrono::duration<double, std::milli>(now).count());
}

std::string startup_steps_text(double process_start_epoch_ms) {
    std::string text;
    for (const auto& [name, at] : steps()) {
        if (!text.empty()) text += ", ";
        text += std::string(name) + " " + std::to_string(std::lround(at - process_start_epoch_ms)) + " ms";
    }
    return text;
}

}  // namespace kestovar::shell
