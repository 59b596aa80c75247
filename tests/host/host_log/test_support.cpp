/*
 * Supplies the host log tests with a fixed instant and a line splitter.
 */
#include "test_support.h"

#include <sstream>

namespace kestovar::host_log::testing {

std::chrono::system_clock::time_point golden_time() {
    return std::chrono::system_clock::time_point{std::chrono::seconds{1741150987} + std::chrono::milliseconds{45}};
}

// A final newline adds no empty last line, and empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kestovar::host_log::testing
