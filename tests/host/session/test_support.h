#pragma once

#include "fixed_time_zone.h"
#include "temp_folder.h"

#include <chrono>

namespace kestovar::session::testing {

using kestovar::testing::read_file;
using kestovar::testing::TempFolderTest;

// 2025-03-04 20:00 UTC, already 5 March in the zone the tests run in (UTC+9).
inline const std::chrono::system_clock::time_point fifth_of_march{std::chrono::seconds{1741118400}};

}  // namespace kestovar::session::testing
