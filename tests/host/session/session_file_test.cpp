/*
 * Follows a session record from its making, through its JSON text, to the file on disk, testing
 * each stage on its own. make_session fills the record, session_json turns it into text,
 * session_file_path says where it belongs, and write_session_file creates the folders and stores
 * the text. Failures come back as results and not as exceptions, so the tests look at the code or
 * search the message for a telling part.
 */
#include "session.h"
#include "test_support.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>

namespace kestovar::session {
namespace {

namespace fs = std::filesystem;
using testing::fifth_of_march;
using testing::read_file;

// The whole text is compared, so order and spacing count. The default object type of
// nlohmann::json sorts its keys and would put app_data_path first; the order here is that of the
// record.
TEST(SessionJson, HasTheFourMembersInOrderWithTwoSpaceIndentAndNoFinalLineFeed) {
    const Session session{"0f8b3c2e-5d1a-4e7b-9c3d-2a1b4c5d6e7f", "2025-03-05", false,
                          "/home/ana/.local/share/KestovarByVeltrane"};
    EXPECT_EQ(session_json(session).value(),
              "{\n"
              "  \"uuid\": \"0f8b3c2e-5d1a-4e7b-9c3d-2a1b4c5d6e7f\",\n"
              "  \"date\": \"2025-03-05\",\n"
              "  \"changed\": false,\n"
              "  \"app_data_path\": \"/home/ana/.local/share/KestovarByVeltrane\"\n"
              "}");
}

TEST(SessionJson, EscapesBackslashesAndQuotesAndReadsBackEqual) {
    const Session session{"0f8b3c2e-5d1a-4e7b-9c3d-2a1b4c5d6e7f", "2025-03-05", false,
                          "/home/ana/Dat\\a \"quoted\"/Ünïcode\tKestovarByVeltrane"};
    const std::string text = session_json(session).value();
    EXPECT_NE(text.find(R"("app_data_path": "/home/ana/Dat\\a \"quoted\"/Ünïcode\tKestovarByVeltrane")"),
              std::string::npos)
        << text;
    EXPECT_EQ(nlohmann::json::parse(text).at("app_data_path").get<std::string>(), session.app_data_path);
}

// The byte 0xff occurs nowhere in valid UTF-8, so this path cannot be written as JSON text.
TEST(SessionJson, RefusesTextThatIsNotUtf8) {
    const auto refused = session_json(Session{"u", "2025-03-05", false, "/home/\xff/data"});
    EXPECT_FALSE(refused.ok());
    // The JSON writer's exception, turned into the result: its reason and its text.
    EXPECT_EQ(refused.code(), std::errc::illegal_byte_sequence);
    EXPECT_NE(refused.error().find("invalid UTF-8 byte"), std::string::npos) << refused.error();
}

TEST(SessionRecord, IsMadeWithARandomVersion4UuidTheLocalDateAndTheFolder) {
    const Session session = make_session("/data/KestovarByVeltrane", fifth_of_march);
    // The fixed 4 is the version digit; the digit after the next hyphen is 8, 9, a or b because
    // its two top bits hold the variant.
    EXPECT_TRUE(std::regex_match(session.uuid,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << session.uuid;
    // The UTC date of this moment would be 2025-03-04.
    EXPECT_EQ(session.date, "2025-03-05");
    EXPECT_FALSE(session.changed);
    EXPECT_EQ(session.app_data_path, "/data/KestovarByVeltrane");
}

TEST(SessionRecord, FileLiesInTheSessionsFolderUnderItsUuid) {
    EXPECT_EQ(session_file_path("/data/app", "abc"), fs::path("/data/app/Sessions/abc/session.json"));
}

class SessionFile : public testing::TempFolderTest {};

// Four levels are missing here: "not yet", "app", "Sessions" and "abc".
TEST_F(SessionFile, IsWrittenWithEveryMissingFolder) {
    const fs::path file = session_file_path(folder_ / "not yet" / "app", "abc");
    const auto written = write_session_file(file, "{\n  \"uuid\": \"abc\"\n}");
    EXPECT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(read_file(file), "{\n  \"uuid\": \"abc\"\n}");
}

TEST_F(SessionFile, ReplacesWhatAnEarlierFileHeld) {
    const fs::path file = session_file_path(folder_, "abc");
    fs::create_directories(file.parent_path());
    // The old text is far longer than the new, so writing over it without cutting it off would
    // leave x's behind the braces.
    std::ofstream(file) << std::string(500, 'x');
    const auto written = write_session_file(file, "{}");
    EXPECT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(read_file(file), "{}");
}

TEST_F(SessionFile, AFolderThatCannotBeMadeIsReported) {
    // With a plain file named app in the way, no folder can be created beneath it.
    std::ofstream(folder_ / "app") << "a file where the folder should be";
    const auto failure = write_session_file(session_file_path(folder_ / "app", "abc"), "{}");
    ASSERT_FALSE(failure.ok());
    EXPECT_NE(failure.error().find("cannot create the session folder"), std::string::npos) << failure.error();
}

// The parent folders exist, so the failure comes from opening the file itself and carries a
// different message from the one above.
TEST_F(SessionFile, AFileThatCannotBeCreatedIsReported) {
    const fs::path file = session_file_path(folder_, "abc");
    fs::create_directories(file);  // a folder in the file's place
    const auto failure = write_session_file(file, "{}");
    ASSERT_FALSE(failure.ok());
    EXPECT_NE(failure.error().find("cannot create " + file.string()), std::string::npos) << failure.error();
}

// /dev/full opens normally but fails each write with "no space left", which separates a failed
// write from a failed creation.
TEST_F(SessionFile, AFullDiskIsReported) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    const auto failure = write_session_file("/dev/full", std::string(1 << 16, 'x'));
    ASSERT_FALSE(failure.ok());
    EXPECT_NE(failure.error().find("cannot write /dev/full"), std::string::npos) << failure.error();
}

}  // namespace
}  // namespace kestovar::session
