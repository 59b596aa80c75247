/*
 * Checks how a run's log file is chosen: its name comes from the local start time, a file already
 * there is appended to up to a size limit, and a larger one is renamed first. The fixture opens
 * logs at a fixed time below a temporary folder, so the expected names can be written out. Tests
 * plant an earlier file or an obstacle, open the log, then inspect the names, sizes and contents
 * left in the folder.
 */
#include "log_file.h"
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kestovar::host_log {
namespace {

namespace fs = std::filesystem;
using testing::golden_time;
using testing::read_file;

class LogFile : public testing::TempFolderTest {
protected:
    // ADD_FAILURE does not stop the test, so a failed open still returns a value: an empty path
    // and the invalid descriptor -1, on which a later append fails as well.
    OpenedLogFile open_at(std::chrono::system_clock::time_point start) {
        auto opened = open_run_log(folder_ / "logs", start);
        if (!opened.ok()) {
            ADD_FAILURE() << opened.error();
            return OpenedLogFile{{}, kestovar::helpers::FileDescriptor(-1)};
        }
        return std::move(opened).value();
    }

    // The assertion leaves only this function, not the calling test. A short write counts as a
    // failure too.
    static void append(const OpenedLogFile& file, const std::string& text) {
        ASSERT_EQ(::write(file.file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // A file of the given size whose first bytes are a marker, made sparse so that it costs no time.
    fs::path existing_file(std::uintmax_t size) {
        // The name is the one that golden_time() yields, so the next open at that time finds this
        // file. The stream truncates what was there, so a second call starts over, and the resize
        // fills up with zero bytes.
        fs::create_directories(folder_ / "logs");
        const fs::path path = folder_ / "logs" / "kestovar-2025-03-05_14-03-07.log";
        std::ofstream(path) << "earlier run\n";
        fs::resize_file(path, size);
        return path;
    }

    fs::path logs() const { return folder_ / "logs"; }

    std::vector<std::string> names_in_logs() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs())) {
            names.push_back(entry.path().filename().string());
        }
        // The directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(LogFile, IsNamedAfterTheLocalStartTimeInANewFolder) {
    const OpenedLogFile file = open_at(golden_time());
    EXPECT_EQ(file.path, folder_ / "logs" / "kestovar-2025-03-05_14-03-07.log");
    EXPECT_TRUE(fs::is_regular_file(file.path));
    EXPECT_EQ(fs::file_size(file.path), 0u);
}

TEST_F(LogFile, TwoRunsInOneSecondShareTheFileTheSecondAppending) {
    const OpenedLogFile first = open_at(golden_time());
    append(first, "first run\n");
    // The start is 900 ms later but still within the same second, so the name is the same. The
    // last append goes through the first descriptor and must land behind the second run's text,
    // which needs both to be in append mode.
    const OpenedLogFile second = open_at(golden_time() + std::chrono::milliseconds{900});
    append(second, "second run\n");
    append(first, "first run again\n");

    EXPECT_EQ(second.path, first.path);
    EXPECT_EQ(read_file(first.path), "first run\nsecond run\nfirst run again\n");
    EXPECT_EQ(names_in_logs(), std::vector<std::string>{"kestovar-2025-03-05_14-03-07.log"});
}

TEST_F(LogFile, ARunOneSecondLaterGetsItsOwnFile) {
    const OpenedLogFile first = open_at(golden_time());
    const OpenedLogFile second = open_at(golden_time() + std::chrono::seconds{1});
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(second.path.filename(), "kestovar-2025-03-05_14-03-08.log");
}

TEST_F(LogFile, AnOversizedFileIsMovedAsideAndANewOneBegins) {
    // One byte over the limit is enough to have the file moved.
    const fs::path path = existing_file(largest_file_size + 1);
    const OpenedLogFile file = open_at(golden_time());
    append(file, "new run\n");

    // The new name is the old stem, an underscore and a time stamp. Both halves are equal here
    // because the file was named for the same second in which it is moved.
    const fs::path moved = logs() / "kestovar-2025-03-05_14-03-07_2025-03-05_14-03-07.log";
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_EQ(fs::file_size(moved), largest_file_size + 1);
    EXPECT_EQ(read_file(moved).substr(0, 12), "earlier run\n");
    EXPECT_EQ(read_file(path), "new run\n");
}

TEST_F(LogFile, AFileOfExactlyTheLargestSizeIsAppendedTo) {
    const fs::path path = existing_file(largest_file_size);
    const OpenedLogFile file = open_at(golden_time());
    // The limit is inclusive and matters at the open: this write takes the file one byte past it
    // without a move.
    append(file, "x");
    EXPECT_EQ(fs::file_size(path), largest_file_size + 1);
    EXPECT_EQ(names_in_logs().size(), 1u);
}

TEST_F(LogFile, MovingAsideNeverReplacesAnEarlierMovedFile) {
    existing_file(largest_file_size + 1);
    open_at(golden_time());
    // Takes the place of the new log begun by the first open. The sizes differ by one byte, so the
    // checks below can tell which file was moved where.
    existing_file(largest_file_size + 2);
    open_at(golden_time());

    // In sorted order a dot comes before an underscore, so the current log is first. The second
    // file moved within that second gets the suffix _1.
    EXPECT_EQ(names_in_logs(), (std::vector<std::string>{"kestovar-2025-03-05_14-03-07.log",
                                                         "kestovar-2025-03-05_14-03-07_2025-03-05_14-03-07.log",
                                                         "kestovar-2025-03-05_14-03-07_2025-03-05_14-03-07_1.log"}));
    EXPECT_EQ(fs::file_size(logs() / "kestovar-2025-03-05_14-03-07_2025-03-05_14-03-07.log"), largest_file_size + 1);
    EXPECT_EQ(fs::file_size(logs() / "kestovar-2025-03-05_14-03-07_2025-03-05_14-03-07_1.log"), largest_file_size + 2);
}

TEST_F(LogFile, AFolderThatCannotBeMadeIsAFailure) {
    std::ofstream(folder_ / "not-a-folder") << "file";
    // The parent is a regular file, so no folder can be created below it.
    auto opened = open_run_log(folder_ / "not-a-folder" / "logs", golden_time());
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("cannot create the log folder"), std::string::npos);
    EXPECT_EQ(opened.code(), std::errc::not_a_directory);
}

TEST_F(LogFile, AFileThatCannotBeOpenedIsAFailure) {
    // A folder occupies the log's own name, so the log folder is fine and only the open of the
    // file fails.
    fs::create_directories(logs() / "kestovar-2025-03-05_14-03-07.log");
    auto opened = open_run_log(logs(), golden_time());
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("cannot open the log file"), std::string::npos);
    EXPECT_EQ(opened.code(), std::errc::is_a_directory);
}

}  // namespace
}  // namespace kestovar::host_log
