#pragma once

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;
using kestovar::testing::read_file;
using kestovar::testing::write_file;

// A fresh folder per test, `root_`, removed afterwards.
class TempTree : public ::testing::Test {
protected:
    kestovar::testing::TempFolder temp_folder_;
    const fs::path root_ = temp_folder_.path();
};

// Every file and folder below `root`, relative, folders ending in "/".
inline std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> names;
    if (!fs::exists(root)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) name += "/";
        names.insert(name);
    }
    return names;
}
