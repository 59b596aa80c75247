#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Linking this library fixes the zone of every test to UTC+9, so that a slip to UTC shows.
namespace kestovar::testing {

std::string read_file(const std::filesystem::path& path);

// A fresh folder per test, removed afterwards (also when a test took its permissions away).
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path folder_;
};

}  // namespace kestovar::testing
