#include "file_io.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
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

TEST_F(ReadFile, ReadsIntoTheBufferGivenWhateverTheSizeExpected) {
    std::string text(300'000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + (i >> 11));
    std::ofstream(folder_ / "data.bin", std::ios::binary) << text;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (const std::uint64_t size_hint :
         {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{300'000}, std::uint64_t{1} << 20}) {
        std::vector<std::uint8_t> buffer(5, 0xAA);
        ASSERT_TRUE(read_file(folder_ / "data.bin", size_hint, buffer).ok()) << size_hint;
        EXPECT_EQ(buffer, bytes) << size_hint;
    }
    std::vector<std::uint8_t> buffer;
    const auto missing = read_file(folder_ / "missing.bin", 10, buffer);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("cannot open " + (folder_ / "missing.bin").string()), std::string::npos);
    const auto folder = read_file(folder_, 10, buffer);
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find("cannot read " + folder_.string()), std::string::npos);
}

using CopyThroughBuffer = kestovar::testing::TempFolderTest;

TEST_F(CopyThroughBuffer, CopiesFromTheOffsetToTheEndAfterWhatTheTargetHolds) {
    namespace helpers = kestovar::helpers;
    // Larger than the buffer, so that the copy takes several rounds.
    std::string bytes(2'500'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 11));
    std::ofstream(folder_ / "source.bin", std::ios::binary) << bytes;
    std::ofstream(folder_ / "target.bin", std::ios::binary) << "kept";

    const helpers::FileDescriptor source(::open((folder_ / "source.bin").c_str(), O_RDONLY | O_CLOEXEC));
    const helpers::FileDescriptor target(::open((folder_ / "target.bin").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(source.valid() && target.valid());
    for (const std::uint64_t offset : {std::uint64_t{1'000'001}, std::uint64_t{0}})
        ASSERT_TRUE(helpers::copy_through_buffer(source.get(), offset, target.get()));
    EXPECT_EQ(read_file(folder_ / "target.bin"), "kept" + bytes.substr(1'000'001) + bytes);
}

TEST_F(CopyThroughBuffer, FailsWithTheErrorOfAReadOrAWrite) {
    namespace helpers = kestovar::helpers;
    std::ofstream(folder_ / "source.bin", std::ios::binary) << "bytes";
    const helpers::FileDescriptor source(::open((folder_ / "source.bin").c_str(), O_RDONLY | O_CLOEXEC));
    const helpers::FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(source.valid() && folder.valid());
    errno = 0;
    EXPECT_FALSE(helpers::copy_through_buffer(folder.get(), 0, source.get()));
    EXPECT_EQ(errno, EISDIR);
    errno = 0;
    EXPECT_FALSE(helpers::copy_through_buffer(source.get(), 0, source.get()));
    EXPECT_EQ(errno, EBADF);
}
