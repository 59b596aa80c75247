#pragma once

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestovar::host_log::testing {

// 2025-03-05 14:03:07.045 in the zone the tests run in (UTC+9, so that a UTC slip shows).
std::chrono::system_clock::time_point golden_time();

std::string read_file(const std::filesystem::path& path);
std::vector<std::string> lines_of(const std::string& text);

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder_;
};

}  // namespace kestovar::host_log::testing
