#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kestovar::testing {

// A fresh folder under the system's temporary folder, removed with everything in it when the object
// goes, also when a test took its permissions away.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh folder per test, `folder_`.
class TempFolderTest : public ::testing::Test {
protected:
    TempFolder temp_folder_;
    const std::filesystem::path folder_ = temp_folder_.path();
};

std::string read_file(const std::filesystem::path& path);

// Writes `content` to `path`, creating the folders on the way.
void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace kestovar::testing
