#pragma once

#include "fixed_time_zone.h"
#include "temp_folder.h"

#include <chrono>
#include <string>
#include <vector>

namespace kestovar::host_log::testing {

using kestovar::testing::read_file;
using kestovar::testing::TempFolderTest;

// 2025-03-05 14:03:07.045 in the zone the tests run in (UTC+9, so that a UTC slip shows).
std::chrono::system_clock::time_point golden_time();

std::vector<std::string> lines_of(const std::string& text);

}  // namespace kestovar::host_log::testing
