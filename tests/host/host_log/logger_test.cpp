/*
 * Checks the logger that sends each kept line to a console descriptor and a file. The fixture uses
 * a file for the console too, and tests write through the logger and then read both files back,
 * looking at content, filtering, order under many threads and time stamps. The last tests go
 * through the process-wide log instead: init() must come first, then the free functions write to
 * standard output and the run's file.
 */
#include "host_log.h"
#include "test_support.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <unistd.h>

namespace kestovar::host_log {
namespace {

namespace fs = std::filesystem;
using testing::golden_time;
using testing::lines_of;
using testing::read_file;

// Used with regex_match, so it must cover the whole line. The time may have any digits, but the
// colour must be one of the five level codes.
const std::regex line_shape(
    R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\.\d{3}\]\[\x1b\[(31|33|92|34|36)m[A-Z]+\x1b\[0m\]\[KESTOVAR\] .*)");

// A logger whose console is a file too, so that both targets can be read back.
class LoggerTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        console_path_ = folder_ / "console.txt";
        file_path_ = folder_ / "run.log";
        console_fd_ = ::open(console_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(console_fd_, 0);
        // The logger takes over the file's descriptor object, while the console is passed as a
        // plain number that the fixture closes itself.
        logger_ = std::make_unique<Logger>(console_fd_, open_append(file_path_));
    }

    void TearDown() override {
        // The logger goes first, so that it never holds the number of a closed console descriptor.
        logger_.reset();
        ::close(console_fd_);
    }

    static kestovar::helpers::FileDescriptor open_append(const fs::path& path) {
        return kestovar::helpers::FileDescriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600));
    }

    fs::path console_path_;
    fs::path file_path_;
    int console_fd_ = -1;
    std::unique_ptr<Logger> logger_;
};

// The line without its time stamp, which the logger takes from the clock.
std::string without_time(const std::string& line) {
    // The date part has 12 characters and the time part 14, so the rest starts at index 26.
    return line.substr(std::string("[2025-03-05][14:03:07.045]").size());
}

TEST_F(LoggerTest, WritesTheSameLineToBothTargets) {
    logger_->write(Level::warn, "kestovar", "disk almost full");

    const auto file_lines = lines_of(read_file(file_path_));
    ASSERT_EQ(file_lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(file_lines[0], line_shape)) << file_lines[0];
    EXPECT_EQ(without_time(file_lines[0]), "[\x1b[33mWARN\x1b[0m][KESTOVAR] disk almost full");
    // The comparison includes the time stamp, so both targets must get the same stamp, not one
    // taken for each.
    EXPECT_EQ(read_file(console_path_), read_file(file_path_));
}

TEST_F(LoggerTest, DropsDebugTraceAndTheMdnsResponderFromBothTargets) {
    logger_->write(Level::debug, "webview", "debug line");
    logger_->write(Level::trace, "kestovar", "trace line");
    // The target is checked as well as the level: even an error from the responder is dropped.
    logger_->write(Level::error, "mdns_sd::daemon", "responder line");
    logger_->write(Level::info, "mdns", "kept line");

    for (const auto& path : {file_path_, console_path_}) {
        const auto lines = lines_of(read_file(path));
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_EQ(without_time(lines[0]), "[\x1b[92mINFO\x1b[0m][KESTOVAR] kept line");
    }
}

TEST_F(LoggerTest, LinesFromManyThreadsNeverInterleave) {
    constexpr int threads = 16;
    constexpr int lines_per_thread = 400;
    // Long lines make a write that is split between threads more likely to show.
    const std::string padding(300, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < lines_per_thread; ++i) {
                logger_->write(Level::info, "kestovar",
                               "thread " + std::to_string(t) + " line " + std::to_string(i) + " " + padding);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }

    const std::regex message(R"(.*\[KESTOVAR\] thread (\d+) line (\d+) x{300})");
    for (const auto& path : {file_path_, console_path_}) {
        // Threads may mix in any order, but the lines of one thread must keep theirs, so each
        // thread has its own counter. The total must be 16 * 400 = 6400 lines.
        std::vector<int> next_line(threads, 0);
        const auto lines = lines_of(read_file(path));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * lines_per_thread)) << path;
        for (const auto& line : lines) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, message)) << line;
            const int t = std::stoi(match[1]);
            // Compares with the number expected next and then advances it, so each thread has to
            // start at 0 and skip nothing.
            EXPECT_EQ(std::stoi(match[2]), next_line[t]++) << "thread " << t << " out of order";
        }
    }
}

TEST_F(LoggerTest, AClosedConsolePipeCostsTheLineNotTheProcess) {
    int ends[2];
    // With the read end closed, a write to the pipe fails with EPIPE and raises SIGPIPE, which by
    // default ends the process. Reaching the checks below is part of the test.
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    {
        // A second logger on the same file as the fixture's; that one writes nothing here, so one
        // line is expected. The inner scope destroys this logger before its console descriptor is
        // closed.
        Logger logger(ends[1], open_append(file_path_));
        logger.write(Level::error, "kestovar", "console gone");
    }
    ::close(ends[1]);
    const auto lines = lines_of(read_file(file_path_));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(without_time(lines[0]), "[\x1b[31mERROR\x1b[0m][KESTOVAR] console gone");
}

TEST_F(LoggerTest, StampsEachLineWithTheLocalTimeOfWriting) {
    const auto before = std::chrono::system_clock::now();
    logger_->write(Level::info, "kestovar", "now");
    const auto after = std::chrono::system_clock::now();

    const std::string line = lines_of(read_file(file_path_)).at(0);
    // The stamp has fixed-width fields from year down to millisecond, so comparing text compares
    // times. The bounds are inclusive because the three times can fall in one millisecond.
    const std::string stamp = line.substr(0, 26);
    const std::string earliest = format_line(Level::info, "", before).substr(0, 26);
    const std::string latest = format_line(Level::info, "", after).substr(0, 26);
    EXPECT_LE(earliest, stamp);
    EXPECT_GE(latest, stamp);
}

using ProcessLog = testing::TempFolderTest;

// Runs the action with standard output sent to the file.
template <typename Action>
void with_stdout_in(const fs::path& path, Action action) {
    // Text already buffered must go to the real standard output before the descriptor is switched.
    std::fflush(stdout);
    // The copy keeps the real output open while descriptor 1 points to the file. Nothing is
    // flushed after the action, so only what has reached the descriptor by then lands in the file.
    const int saved = ::dup(STDOUT_FILENO);
    const int target = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(target, STDOUT_FILENO);
    action();
    ::dup2(saved, STDOUT_FILENO);
    ::close(target);
    ::close(saved);
}

// The process-wide log: one init per test process, so one test covers it.
TEST_F(ProcessLog, WritesToStandardOutputAndTheRunFileAfterInit) {
    const auto started = init(folder_ / "logs", golden_time());
    ASSERT_TRUE(started.ok());
    const fs::path file = started.value();
    EXPECT_EQ(file, folder_ / "logs" / "kestovar-2025-03-05_14-03-07.log");

    // Of the seven calls four are kept: debug and trace fall to the level, and the info line for
    // mdns_sd falls to its target.
    with_stdout_in(folder_ / "stdout.txt", [] {
        error("one");
        warn("two");
        info("three");
        debug("dropped");
        trace("dropped");
        info("dropped", "mdns_sd");
        log(Level::info, "webview", "four");
    });

    const auto lines = lines_of(read_file(file));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(without_time(lines[0]), "[\x1b[31mERROR\x1b[0m][KESTOVAR] one");
    EXPECT_EQ(without_time(lines[1]), "[\x1b[33mWARN\x1b[0m][KESTOVAR] two");
    EXPECT_EQ(without_time(lines[2]), "[\x1b[92mINFO\x1b[0m][KESTOVAR] three");
    EXPECT_EQ(without_time(lines[3]), "[\x1b[92mINFO\x1b[0m][KESTOVAR] four");
    EXPECT_EQ(read_file(folder_ / "stdout.txt"), read_file(file));
}

TEST_F(ProcessLog, InitReportsAFolderThatCannotBeMade) {
    // A regular file where a folder is needed makes creating the log folder fail.
    std::ofstream(folder_ / "file") << "x";
    const auto started = init(folder_ / "file" / "logs", golden_time());
    ASSERT_FALSE(started.ok());
    EXPECT_FALSE(started.error().empty());
}

}  // namespace
}  // namespace kestovar::host_log
