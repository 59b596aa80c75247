#pragma once

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kestovar::session::testing {

// 2025-03-04 20:00 UTC, already 5 March in the zone the tests run in (UTC+9).
inline const std::chrono::system_clock::time_point fifth_of_march{std::chrono::seconds{1741118400}};

std::string read_file(const std::filesystem::path& path);

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder_;
};

}  // namespace kestovar::session::testing
