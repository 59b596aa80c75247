/*
 * Checks the pure parts of logging, without files: how a line is laid out, which levels and
 * targets are kept, and how a time becomes a file name stamp. Two parameterized suites run tables
 * of levels and targets; the fixed time makes the complete expected lines literal.
 */
#include "log_line.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kestovar::host_log {
namespace {

using testing::golden_time;

struct GoldenCase {
    Level level;
    const char* line;
};

// GoogleTest finds this by argument type and prints the level's name for a failed case instead of
// its raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* out) { *out << level_name(c.level); }

class GoldenLine : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenLine, MatchesTheHostLogFormat) {
    EXPECT_EQ(format_line(GetParam().level, "Starting Kestovar", golden_time()), GetParam().line);
}

// The colour starts after the opening bracket and is reset before the closing one, so only the
// level name is coloured. The line includes its newline.
INSTANTIATE_TEST_SUITE_P(
    EveryLevel, GoldenLine,
    ::testing::Values(
        GoldenCase{Level::error, "[2025-03-05][14:03:07.045][\x1b[31mERROR\x1b[0m][KESTOVAR] Starting Kestovar\n"},
        GoldenCase{Level::warn, "[2025-03-05][14:03:07.045][\x1b[33mWARN\x1b[0m][KESTOVAR] Starting Kestovar\n"},
        GoldenCase{Level::info, "[2025-03-05][14:03:07.045][\x1b[92mINFO\x1b[0m][KESTOVAR] Starting Kestovar\n"},
        GoldenCase{Level::debug, "[2025-03-05][14:03:07.045][\x1b[34mDEBUG\x1b[0m][KESTOVAR] Starting Kestovar\n"},
        GoldenCase{Level::trace, "[2025-03-05][14:03:07.045][\x1b[36mTRACE\x1b[0m][KESTOVAR] Starting Kestovar\n"}));

TEST(LogLine, KeepsTheMessageUnchangedAndPadsTheMilliseconds) {
    // Taking 45 ms from 14:03:07.045 gives exactly .000, and adding 999 gives .999 in the same
    // second: both ends of the three-digit field.
    const auto on_the_second = golden_time() - std::chrono::milliseconds{45};
    EXPECT_EQ(format_line(Level::info, "[load] → 100% {\"a\":1}", on_the_second),
              "[2025-03-05][14:03:07.000][\x1b[92mINFO\x1b[0m][KESTOVAR] [load] → 100% {\"a\":1}\n");
    // An empty message still leaves the separating space before the newline.
    EXPECT_EQ(format_line(Level::info, "", on_the_second + std::chrono::milliseconds{999}),
              "[2025-03-05][14:03:07.999][\x1b[92mINFO\x1b[0m][KESTOVAR] \n");
}

TEST(LogLine, KeepsInfoAndAboveOnly) {
    EXPECT_TRUE(level_kept(Level::error));
    EXPECT_TRUE(level_kept(Level::warn));
    EXPECT_TRUE(level_kept(Level::info));
    EXPECT_FALSE(level_kept(Level::debug));
    EXPECT_FALSE(level_kept(Level::trace));
}

struct TargetCase {
    const char* target;
    bool kept;
};

void PrintTo(const TargetCase& c, std::ostream* out) { *out << '"' << c.target << '"'; }

class TargetFilter : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetFilter, DropsExactlyTheMdnsResponder) {
    EXPECT_EQ(target_kept(GetParam().target), GetParam().kept) << GetParam().target;
}

// The filter is a case-sensitive match on the beginning of the target: mdns_sdx is dropped
// although it is a different name, while MDNS_SD, the shorter mdns_s and app::mdns_sd are kept.
INSTANTIATE_TEST_SUITE_P(Targets, TargetFilter,
                         ::testing::Values(TargetCase{"mdns_sd", false}, TargetCase{"mdns_sd::service_daemon", false},
                                           TargetCase{"mdns_sdx", false}, TargetCase{"mdns", true},
                                           TargetCase{"mdns_s", true}, TargetCase{"", true},
                                           TargetCase{"MDNS_SD", true}, TargetCase{"app::mdns_sd", true},
                                           TargetCase{"webview", true}, TargetCase{"kestovar", true}));

TEST(LogLine, FileStampIsLocalTimeWithDashesAndUnderscore) {
    // The 45 milliseconds are dropped, so starts within one second share a stamp.
    EXPECT_EQ(file_time_stamp(golden_time()), "2025-03-05_14-03-07");
}

}  // namespace
}  // namespace kestovar::host_log
