/*
 * Covers the start of a session: start_session fills a SessionSlot, hands the writing of
 * session.json to a background runner and reports a failed write through a callback. A reader that
 * asks the slot for the uuid meanwhile gets it only when the write has ended, well or badly. The
 * tests choose the runner to control that moment: held back, run at once, or unable to start. The
 * last test goes through the process-wide HANDLE and the global session.
 */
#include "global_session.h"
#include "test_support.h"

#include <fstream>
#include <future>
#include <latch>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <system_error>

namespace kestovar::session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::fifth_of_march;
using testing::read_file;

TEST(AppDataHandle, IsWrittenOnce) {
    AppDataHandle handle;
    EXPECT_EQ(handle.get(), std::nullopt);
    EXPECT_TRUE(handle.set("/first"));
    EXPECT_FALSE(handle.set("/second"));
    EXPECT_EQ(handle.get(), fs::path("/first"));
}

TEST(SessionSlot, AnswersNothingAtOnceWhileEmpty) {
    SessionSlot slot;
    EXPECT_EQ(slot.uuid(), std::nullopt);
}

// Holds the background work back until the test runs it.
struct HeldBack {
    // Empty until start_session hands over its work, so it also shows whether a write was asked
    // for at all.
    std::function<void()> work;
    BackgroundRunner runner() {
        return [this](std::function<void()> w) { work = std::move(w); };
    }
};

// Runs the write inside start_session, so the file or the report is there when that call returns.
void run_now(std::function<void()> work) { work(); }

struct Reports {
    std::vector<std::string> messages;
    FailureReport sink() {
        // The callback holds a pointer to this object, which must outlive the work that may
        // report.
        return [this](const std::string& m) { messages.push_back(m); };
    }
};

class SessionStart : public testing::TempFolderTest {
protected:
    fs::path only_session_folder() const {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(folder_ / "Sessions")) {
            folders.push_back(entry.path());
        }
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns a path.
        EXPECT_EQ(folders.size(), 1u);
        return folders.empty() ? fs::path() : folders.front();
    }
};

TEST_F(SessionStart, StoresTheSessionAtOnceAndAnswersItsUuidOnlyOnceTheFileIsWritten) {
    SessionSlot slot;
    HeldBack background;
    Reports reports;
    ASSERT_TRUE(start_session(slot, folder_, fifth_of_march, background.runner(), reports.sink()).ok());
    ASSERT_TRUE(background.work);
    EXPECT_FALSE(fs::exists(folder_ / "Sessions"));

    // The reader asks while the write is held back; whatever it is answered, its file must be there then.
    std::latch asking(1);
    auto reader = std::async(std::launch::async, [&] {
        asking.count_down();
        // The latch only shows that the reader is about to ask, not that it already waits. The
        // check holds in either order, because the file is looked for right after the answer.
        auto uuid = slot.uuid();
        const bool file_there = uuid && fs::exists(folder_ / "Sessions" / *uuid / "session.json");
        return std::pair(uuid, file_there);
    });
    asking.wait();

    background.work();
    const auto [uuid, file_there] = reader.get();
    EXPECT_TRUE(file_there) << "the uuid was answered before its file was written";
    ASSERT_TRUE(uuid.has_value());
    EXPECT_TRUE(reports.messages.empty());

    const fs::path session_folder = only_session_folder();
    EXPECT_EQ(session_folder.filename(), *uuid);
    // Compares the exact text: the order of the keys, the indent of two spaces and no newline at
    // the end. The path goes through dump() to be quoted and escaped as JSON.
    EXPECT_EQ(read_file(session_folder / "session.json"),
              "{\n  \"uuid\": \"" + *uuid + "\",\n  \"date\": \"2025-03-05\",\n  \"changed\": false,\n" +
                  "  \"app_data_path\": " + nlohmann::json(folder_.string()).dump() + "\n}");
}

TEST_F(SessionStart, AFailedWriteIsReportedAndTheUuidStillAnswered) {
    // The temporary stream is closed at the end of this statement. The plain file it leaves takes
    // the folder's name, so the folder cannot be created.
    std::ofstream(folder_ / "Sessions") << "a file where the folder should be";
    SessionSlot slot;
    Reports reports;
    ASSERT_TRUE(start_session(slot, folder_, fifth_of_march, run_now, reports.sink()).ok());

    const std::optional<std::string> uuid = slot.uuid();
    ASSERT_TRUE(uuid.has_value());
    // A uuid in text form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(uuid->size(), 36u);
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("Failed to write the session file: cannot create the session folder"),
              std::string::npos)
        << reports.messages[0];
}

TEST_F(SessionStart, AWriteThatCannotStartIsReportedAndReadersDoNotWait) {
    SessionSlot slot;
    Reports reports;
    // Throws as std::thread does when the system cannot start another thread, so the work is
    // dropped without being run.
    const BackgroundRunner no_threads = [](std::function<void()>) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    ASSERT_TRUE(start_session(slot, folder_, fifth_of_march, no_threads, reports.sink()).ok());

    auto reader = std::async(std::launch::async, [&] { return slot.uuid(); });
    // The time limit makes a reader that is never released show up as a failed check.
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready) << "a reader waits for a write that never runs";
    EXPECT_EQ(reader.get().value_or("").size(), 36u);
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find("cannot start the write"), std::string::npos) << reports.messages[0];
}

TEST_F(SessionStart, AFolderPathThatIsNotUtf8StoresNothing) {
    SessionSlot slot;
    Reports reports;
    HeldBack background;
    // The byte 0xff never occurs in valid UTF-8, so the path cannot be stored as JSON text. The
    // refusal comes before any work is handed out, and the slot stays empty.
    const auto started = start_session(slot, folder_ / "\xff", fifth_of_march, background.runner(), reports.sink());
    ASSERT_FALSE(started.ok());
    EXPECT_FALSE(background.work);
    EXPECT_EQ(slot.uuid(), std::nullopt);
    EXPECT_NE(started.error().find("not valid UTF-8"), std::string::npos);
    EXPECT_EQ(started.code(), std::errc::illegal_byte_sequence);
    EXPECT_TRUE(reports.messages.empty());
}

TEST_F(SessionStart, TwoRunsOnOneDayMakeTwoFoldersAndLeaveTheFirstAsItWas) {
    SessionSlot first_run;
    SessionSlot second_run;
    Reports reports;
    ASSERT_TRUE(start_session(first_run, folder_, fifth_of_march, run_now, reports.sink()).ok());
    const fs::path first_file = folder_ / "Sessions" / first_run.uuid().value() / "session.json";
    const std::string first_text = read_file(first_file);

    // One hour later is still the same date, so the two folders cannot be told apart by day; the
    // uuid keeps them separate.
    ASSERT_TRUE(start_session(second_run, folder_, fifth_of_march + 1h, run_now, reports.sink()).ok());
    EXPECT_NE(first_run.uuid(), second_run.uuid());
    EXPECT_TRUE(fs::exists(folder_ / "Sessions" / second_run.uuid().value() / "session.json"));
    EXPECT_EQ(read_file(first_file), first_text);
    EXPECT_TRUE(reports.messages.empty());
}

// HANDLE and GLOBAL_SESSION are process-wide, so one test covers the task over them.
TEST_F(SessionStart, TheTaskUsesHandleAndGlobalSession) {
    Reports reports;
    // Must come before HANDLE.set: the handle can be written only once, so the case of an unknown
    // folder cannot be brought back afterwards.
    const auto unknown = initialize_global(fifth_of_march, run_now, reports.sink());
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "The session cannot be recorded: the application data folder is not known");
    EXPECT_EQ(unknown.code(), SessionError::no_app_data_folder);
    EXPECT_EQ(current_session_uuid(), std::nullopt);

    ASSERT_TRUE(HANDLE.set(folder_));
    ASSERT_TRUE(initialize_global(fifth_of_march).ok());  // a thread of its own
    // Waits for the background write to end, so the file can be read below without further
    // synchronisation.
    const std::optional<std::string> uuid = current_session_uuid();
    ASSERT_TRUE(uuid.has_value());
    const auto record = nlohmann::json::parse(read_file(folder_ / "Sessions" / *uuid / "session.json"));
    EXPECT_EQ(record.at("uuid"), *uuid);
    EXPECT_EQ(record.at("app_data_path"), folder_.string());
}

}  // namespace
}  // namespace kestovar::session
