/*
 * Checks reading, copying and error reporting of the file helpers against real files made in a
 * temporary folder. Most tests write a known byte pattern or set up a path that must fail, call
 * the helper, and compare the bytes or the error code. Failures are provoked through the file
 * system itself (folders, link loops, pipes, permissions), so the codes come from real system
 * calls. One check has to give up root rights, which it does in a forked child so that the test
 * process keeps them.
 */
#include "file_io.h"

#include "named_pipe.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using kestovar::helpers::read_file;

using ReadFile = kestovar::testing::TempFolderTest;

TEST_F(ReadFile, GivesTheWholeFileAndNothingForWhatIsNoReadableFile) {
    std::string bytes(200'000, '\0');
    // The product alone would repeat every 256 bytes; the shifted term adds one more every 512, so
    // a chunk that is lost, doubled or swapped shows. Byte 0 is 0, while byte 512 is 1.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + (i >> 9));
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read.
    std::ofstream(folder_ / "large.bin", std::ios::binary) << bytes;
    std::ofstream(folder_ / "empty.txt");
    EXPECT_EQ(read_file(folder_ / "large.bin").value(), bytes);
    EXPECT_EQ(read_file(folder_ / "empty.txt").value(), "");
    EXPECT_FALSE(read_file(folder_ / "missing.txt").ok());
    EXPECT_FALSE(read_file(folder_).ok());
}

TEST_F(ReadFile, FailsWithTheErrnoOfTheOpenOrTheRead) {
    std::ofstream(folder_ / "plain.txt") << "plain";
    // The target is relative to the link's own folder, so the link points at itself and resolving
    // it ends in ELOOP.
    std::filesystem::create_symlink("loop", folder_ / "loop");
    struct Case {
        std::filesystem::path path;
        int error;
    };
    // The folder is the one case that gets past the open: opening it read-only works and the read
    // then gives EISDIR. The other three already fail at the open.
    const Case cases[] = {
        {folder_ / "missing.txt", ENOENT},
        {folder_, EISDIR},
        {folder_ / "plain.txt" / "inside", ENOTDIR},
        {folder_ / "loop", ELOOP},
    };
    for (const auto& [path, error] : cases) {
        const auto read = read_file(path);
        ASSERT_FALSE(read.ok()) << path;
        EXPECT_EQ(read.code(), std::error_code(error, std::generic_category())) << path;
        EXPECT_EQ(read.error(), kestovar::helpers::errno_text(error)) << path;
    }
}

// The asset scheme answers on the window's thread: a named pipe must not hold it at the open.
TEST_F(ReadFile, RefusesANamedPipeAtOnce) {
    // An ordinary read-only open of a pipe blocks until a writer comes. The first value tells
    // whether the read came back, the second is its result.
    const auto [ended, read] = kestovar::testing::read_beside_silent_pipe(
        folder_ / "pipe.png", [&] { return read_file(folder_ / "pipe.png"); });
    EXPECT_TRUE(ended) << "the read waited at the pipe";
    EXPECT_EQ(read.code(), std::error_code(EINVAL, std::generic_category()));
}

namespace {

// The errno of reading `path` as a user who may not read it: root reads any file, so a child drops to nobody.
int errno_reading_as_other_user(const std::filesystem::path& path) {
    // Without root the permissions already bind this process, so no child is needed.
    if (::geteuid() != 0) return read_file(path).code().value();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit status 255 marks a failed drop, 0 a read that succeeded, and other values are
        // the errno. The child leaves by _exit, so it neither runs the test program's exit
        // handlers nor flushes its copied output buffers.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
        const auto read = read_file(path);
        ::_exit(read.ok() ? 0 : read.code().value());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status; -1 matches no errno.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(ReadFile, TellsAFileItMayNotReadFromAMissingOne) {
    std::ofstream(folder_ / "closed.txt") << "closed";
    // Others need the execute bit on the folder to reach the file. Without it EACCES would come
    // from the folder and prove nothing about the file.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                              std::filesystem::perms::group_exec);
    std::filesystem::permissions(folder_ / "closed.txt", std::filesystem::perms::none);
    EXPECT_EQ(errno_reading_as_other_user(folder_ / "closed.txt"), EACCES);
    EXPECT_EQ(read_file(folder_ / "missing.txt").code(), std::errc::no_such_file_or_directory);
}

TEST_F(ReadFile, ReadExactlyTellsTheEndOfTheFileFromAFailedRead) {
    namespace helpers = kestovar::helpers;
    std::ofstream(folder_ / "short.bin", std::ios::binary) << "short";
    const helpers::FileDescriptor file(::open((folder_ / "short.bin").c_str(), O_RDONLY | O_CLOEXEC));
    const helpers::FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(file.valid() && folder.valid());
    char bytes[8] = {};
    // Offset 1 of the five bytes leaves four: asking for 4 fits exactly, while asking for 8 below
    // meets the end of the file.
    EXPECT_TRUE(helpers::read_exactly(file.get(), 1, bytes, 4).ok());
    EXPECT_EQ(std::string(bytes, 4), "hort");
    EXPECT_EQ(helpers::read_exactly(file.get(), 1, bytes, 8).code(), helpers::FileError::ends_early);
    EXPECT_EQ(helpers::read_exactly(folder.get(), 0, bytes, 8).code(), std::errc::is_a_directory);
}

TEST_F(ReadFile, ReadsIntoTheBufferGivenWhateverTheSizeExpected) {
    std::string text(300'000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + (i >> 11));
    std::ofstream(folder_ / "data.bin", std::ios::binary) << text;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The hints are none, too small, exact and too large (1,048,576 for 300,000 bytes); the result
    // must not depend on them. The five bytes already in the buffer must be replaced, not appended
    // to.
    for (const std::uint64_t size_hint :
         {std::uint64_t{0}, std::uint64_t{1000}, std::uint64_t{300'000}, std::uint64_t{1} << 20}) {
        std::vector<std::uint8_t> buffer(5, 0xAA);
        ASSERT_TRUE(read_file(folder_ / "data.bin", size_hint, buffer).ok()) << size_hint;
        EXPECT_EQ(buffer, bytes) << size_hint;
    }
    std::vector<std::uint8_t> buffer;
    const auto missing = read_file(folder_ / "missing.bin", 10, buffer);
    ASSERT_FALSE(missing.ok());
    // The message names the step that failed: a missing file fails at the open, a folder only at
    // the read.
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
    // The second round starts at 0 although the first read to the end, so the offset counts from
    // the start of the file. The target ends up with 4 + 1,499,999 + 2,500,000 bytes.
    for (const std::uint64_t offset : {std::uint64_t{1'000'001}, std::uint64_t{0}})
        ASSERT_TRUE(helpers::copy_through_buffer(source.get(), offset, target.get()).ok());
    EXPECT_EQ(read_file(folder_ / "target.bin").value(), "kept" + bytes.substr(1'000'001) + bytes);
}

TEST_F(CopyThroughBuffer, FailsWithTheErrorOfAReadOrAWrite) {
    namespace helpers = kestovar::helpers;
    std::ofstream(folder_ / "source.bin", std::ios::binary) << "bytes";
    const helpers::FileDescriptor source(::open((folder_ / "source.bin").c_str(), O_RDONLY | O_CLOEXEC));
    const helpers::FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(source.valid() && folder.valid());
    // The target is read-only here too, but the read of the folder fails first and its error is
    // the one reported.
    const auto from_folder = helpers::copy_through_buffer(folder.get(), 0, source.get());
    EXPECT_FALSE(from_folder.ok());
    EXPECT_EQ(from_folder.code(), std::errc::is_a_directory);
    // The descriptor is open for reading only, so the read works and the write fails with EBADF.
    const auto to_read_only = helpers::copy_through_buffer(source.get(), 0, source.get());
    EXPECT_FALSE(to_read_only.ok());
    EXPECT_EQ(to_read_only.code(), std::errc::bad_file_descriptor);
}

TEST(ErrnoFailure, CarriesTheErrnoAndNeverNoErrorAtAll) {
    using kestovar::errno_failure;
    using kestovar::Failure;
    EXPECT_EQ(errno_failure(ENOENT, "missing").code, std::errc::no_such_file_or_directory);
    // An error_code of value 0 tests as false and would look like success, so errno 0 is turned
    // into io_error while the text is kept.
    const Failure unset = errno_failure(0, "failed without an errno");
    EXPECT_TRUE(unset.code);
    EXPECT_EQ(unset.code, std::errc::io_error);
    EXPECT_EQ(unset.text, "failed without an errno");
}
