/*
 * Checks the log command that the page calls with JSON arguments: it validates them, maps the
 * page's numeric level to a log level and writes through the process-wide log. Each test starts
 * that log in its own temporary folder, sends arguments, and reads the run's file back. Accepted
 * calls are judged by the line written, rejected ones by their exact error text and by a file left
 * empty.
 */
#include "host_log.h"
#include "page_log.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kestovar::host_log {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::golden_time;
using testing::lines_of;
using testing::read_file;

// The page's records go through the process-wide log, started afresh in each test's folder.
class PageLog : public testing::TempFolderTest {
protected:
    // GoogleTest skips the test body when an assertion in SetUp fails, so the tests can rely on
    // file_ being set.
    void SetUp() override {
        auto started = init(folder_ / "logs", golden_time());
        ASSERT_TRUE(started.ok());
        file_ = started.value();
    }

    std::vector<std::string> written() const { return lines_of(read_file(file_)); }

    fs::path file_;
};

struct PageLevelCase {
    int page_level;
    const char* written_as;  // nullptr: dropped
};

void PrintTo(const PageLevelCase& c, std::ostream* out) { *out << "level " << c.page_level; }

// Derives from the log fixture, so each parameter gets a freshly started log and an empty file.
class PageLevel : public PageLog, public ::testing::WithParamInterface<PageLevelCase> {};

TEST_P(PageLevel, MapsThePageLevelAndKeepsInfoAndAbove) {
    // The command succeeds for dropped levels too: filtering is not an error to the page, it just
    // writes nothing.
    EXPECT_TRUE(page_log_command(json{{"level", GetParam().page_level}, {"message", "[load] → hello"}}).ok());
    const auto lines = written();
    if (GetParam().written_as == nullptr) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    // The first 26 characters are the time stamp from the clock, which cannot be predicted. The
    // message itself starts with a bracket and must pass unchanged.
    EXPECT_EQ(lines[0].substr(26), std::string("[") + GetParam().written_as + "][KESTOVAR] [load] → hello");
}

// The page counts upwards in severity: 3 is the lowest level that is written, 4 a warning and 5 an
// error.
INSTANTIATE_TEST_SUITE_P(Levels, PageLevel,
                         ::testing::Values(PageLevelCase{1, nullptr}, PageLevelCase{2, nullptr},
                                           PageLevelCase{3, "\x1b[92mINFO\x1b[0m"},
                                           PageLevelCase{4, "\x1b[33mWARN\x1b[0m"},
                                           PageLevelCase{5, "\x1b[31mERROR\x1b[0m"}));

TEST_F(PageLog, AcceptsTheLogBindingsOtherMembers) {
    // The extra members are accepted but leave no trace: the line below holds the message alone,
    // without location, file or line number.
    const json args = {{"level", 3}, {"message", "with extras"},   {"location", "app.js:10:3"}, {"file", "app.js"},
                       {"line", 10}, {"keyValues", json::object()}};
    EXPECT_TRUE(page_log_command(args).ok());
    // A null location counts as absent, whereas the table further down shows that a boolean one is
    // rejected.
    EXPECT_TRUE(page_log_command(json{{"level", 3}, {"message", "null location"}, {"location", nullptr}}).ok());
    const auto lines = written();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(26), "[\x1b[92mINFO\x1b[0m][KESTOVAR] with extras");
    EXPECT_EQ(lines[1].substr(26), "[\x1b[92mINFO\x1b[0m][KESTOVAR] null location");
}

struct BadArgsCase {
    const char* args;
    const char* rejection;
};

void PrintTo(const BadArgsCase& c, std::ostream* out) { *out << c.args; }

class PageLogBadArgs : public PageLog, public ::testing::WithParamInterface<BadArgsCase> {};

TEST_P(PageLogBadArgs, IsRejectedAndLogsNothing) {
    const auto logged = page_log_command(json::parse(GetParam().args));
    ASSERT_FALSE(logged.ok());
    EXPECT_EQ(logged.error(), GetParam().rejection);
    // Validation comes before writing: even a valid level and message leave no line when the
    // location is bad.
    EXPECT_TRUE(written().empty());
}

// An empty object, an array and a null level all count as a missing level, and with both keys
// absent it is the level that is named. A wrong type gets a different text from a wrong value, so
// 3.5 is refused as a type and not rounded. 4294967299 is 2^32 + 3: cut to 32 bits it would pass
// as level 3, so the range has to be checked on the full number.
INSTANTIATE_TEST_SUITE_P(
    Arguments, PageLogBadArgs,
    ::testing::Values(
        BadArgsCase{R"({})", "invalid args `level` for command `log`: command log missing required key level"},
        BadArgsCase{R"([3, "m"])", "invalid args `level` for command `log`: command log missing required key level"},
        BadArgsCase{R"({"level": null, "message": "m"})",
                    "invalid args `level` for command `log`: command log missing required key level"},
        BadArgsCase{R"({"level": 3})",
                    "invalid args `message` for command `log`: command log missing required key message"},
        BadArgsCase{
            R"({"level": "3", "message": "m"})",
            "invalid args `level` for command `log`: invalid type: string \"3\", expected an integer from 1 to 5"},
        BadArgsCase{R"({"level": 3.5, "message": "m"})",
                    "invalid args `level` for command `log`: invalid type: floating point `3.5`, expected an integer "
                    "from 1 to 5"},
        BadArgsCase{R"({"level": 0, "message": "m"})",
                    "invalid args `level` for command `log`: invalid value: integer `0`, expected one of `1`, `2`, "
                    "`3`, `4`, `5`"},
        BadArgsCase{R"({"level": 6, "message": "m"})",
                    "invalid args `level` for command `log`: invalid value: integer `6`, expected one of `1`, `2`, "
                    "`3`, `4`, `5`"},
        BadArgsCase{R"({"level": 4294967299, "message": "m"})",
                    "invalid args `level` for command `log`: invalid value: integer `4294967299`, expected one of "
                    "`1`, `2`, `3`, `4`, `5`"},
        BadArgsCase{R"({"level": 3, "message": 5})",
                    "invalid args `message` for command `log`: invalid type: integer `5`, expected a string"},
        BadArgsCase{R"({"level": 3, "message": "m", "location": true})",
                    "invalid args `location` for command `log`: invalid type: boolean `true`, expected a string"}));

}  // namespace
}  // namespace kestovar::host_log
