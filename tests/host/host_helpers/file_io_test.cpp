#include "file_io.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

using kestovar::helpers::read_file;

using ReadFile = kestovar::testing::TempFolderTest;

TEST_F(ReadFile, GivesTheWholeFileAndNothingForWhatIsNoReadableFile) {
    std::string bytes(200'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 9));
    std::ofstream(folder_ / "large.bin", std::ios::binary) << bytes;
    std::ofstream(folder_ / "empty.txt");
    EXPECT_EQ(read_file(folder_ / "large.bin"), bytes);
    EXPECT_EQ(read_file(folder_ / "empty.txt"), "");
    EXPECT_EQ(read_file(folder_ / "missing.txt"), std::nullopt);
    EXPECT_EQ(read_file(folder_), std::nullopt);
}
