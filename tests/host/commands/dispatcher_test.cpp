/*
 * Runs a CommandDispatcher against a fake host and real files in a temporary folder, then checks
 * the replies, the text on the standard streams and what is left on disk. A call goes through
 * dispatch(), which puts a task on one of two queues owned by the test; nothing happens until the
 * test drains that queue, and the reply then arrives through a callback. The fixture's helper does
 * dispatch and drain in one step, while the tests about ordering do them by hand. Archives,
 * launchers, HTTP servers and small disks are real, so the tests need a POSIX shell with zip,
 * unzip and python3, and one of them needs the right to mount. A last test checks, without a
 * dispatcher, how a failure turns into the JSON answer.
 */
#include "dispatcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "command_key.h"
#include "failure_answer.h"
#include "file_range.h"
#include "local_http_server.h"
#include "named_pipe.h"
#include "temp_folder.h"

using namespace kestovar::commands;
using kestovar::Result;
using kestovar::ipc::command_not_found;
using kestovar::ipc::Reply;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// What the host hooks read and write. The hooks reach it through the fixture, so a test may change
// it after the dispatcher is made and the next task that runs sees the new value.
struct Fakes {
    int focus_requests = 0;
    std::optional<std::string> session;
    bool session_unreadable = false;  // the session's uuid throws, as a library call inside a command may
    // Both queues only store tasks. No thread takes from them, which lets a test look at the state
    // between the dispatch and the run.
    std::deque<std::function<void()>> background;
    std::deque<std::function<void()>> in_order;
};

// Gives each test its own temporary folder, launcher script and fake host. GoogleTest builds a new
// fixture object per test, so queues and counters start empty.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        // A launcher that records its arguments and exits with the status in its environment.
        launcher_ = root_ / "launcher.sh";
        // The script's printf writes one line per argument, so the number of lines in "launched"
        // shows how many arguments arrived. The stream is a temporary that closes at the end of
        // the statement; the script is then complete on disk and no longer open for writing when a
        // command starts it.
        std::ofstream(launcher_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (root_ / "launched").string()
                                 << "\nexit ${LAUNCHER_STATUS:-0}\n";
        // A file made by ofstream has no execute permission, and without it the launcher could not
        // be started.
        fs::permissions(launcher_, fs::perms::owner_all);
    }

    // Builds a dispatcher whose hooks point back into this fixture, so it must not outlive the
    // test. Designated initializers let a test set just the settings it cares about.
    CommandDispatcher make(CommandSettings settings = {}) {
        // Only an untouched default is replaced, which keeps the tests from opening anything on
        // the real desktop. A test that names its own launcher, such as one that does not exist,
        // keeps it.
        if (settings.launcher == default_launcher) settings.launcher = launcher_.string();
        return CommandDispatcher(
            CommandHost{
                .bring_to_front = [this] { ++fakes_.focus_requests; },
                .session_uuid =
                    [this] {
                        if (fakes_.session_unreadable) throw std::runtime_error("the session cannot be read");
                        return fakes_.session;
                    },
                .run_in_background =
                    [this](std::function<void()> task) { fakes_.background.push_back(std::move(task)); },
                .run_in_order = [this](std::function<void()> task) { fakes_.in_order.push_back(std::move(task)); },
                // The scope of these tests: everything but the folder "outside".
                .path_allowed = [this](const std::string& path) { return path.rfind(outside().string(), 0) != 0; }},
            std::move(settings));
    }

    // The folder the fake scope refuses. The check compares text from the start of the path, so
    // "outside/b.zip" is refused and "src" is allowed. Set-up does not create the folder; a test
    // that needs it on disk makes it.
    fs::path outside() const { return root_ / "outside"; }

    // Each task is moved out and removed before it runs, because a running task may add to the
    // same queue. The loop goes on until the queue is empty, so such added tasks run too.
    static void run_all(std::deque<std::function<void()>>& tasks) {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
    }

    // Dispatches and runs the task it queued; answers what the page would receive.
    std::optional<Reply> call(const CommandDispatcher& dispatcher, const std::string& name, json arguments) {
        // Stays empty if the command never replies, which lets a test tell "no answer" from a
        // failed one. The callback refers to this local, so the queues must be drained before the
        // function returns.
        std::optional<Reply> result;
        // dispatch() returns false for a name it does not know and queues nothing. The failure
        // built here stands in for the rejection that the shell would send.
        if (!dispatcher.dispatch(name, std::move(arguments), [&](Reply r) { result = std::move(r); })) {
            return Reply::failure(command_not_found(name));
        }
        // Draining both queues lets this helper serve commands of either execution kind. Tasks
        // that a test left waiting earlier run here as well.
        run_all(fakes_.in_order);
        run_all(fakes_.background);
        return result;
    }

    kestovar::testing::TempFolder temp_folder_;
    // Members are initialized in the order of their declaration, so this must stay below
    // temp_folder_, whose path it copies.
    const fs::path root_ = temp_folder_.path();
    fs::path launcher_;
    Fakes fakes_;
};

// A file that is missing or cannot be opened gives an empty string rather than an error, so a
// comparison with the expected text fails instead of throwing.
std::string read_text(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(Dispatcher, TheTableHoldsTheCommandsInOrderWithTheirThreads) {
    const auto dispatcher = make();
    std::vector<std::pair<std::string, Execution>> table;
    // Name and execution are copied into pairs so that one comparison covers the names, the order
    // and the thread of each command. Adding, moving or retyping a command means changing this
    // list too.
    for (const auto& command : dispatcher.commands()) table.emplace_back(command.name, command.execution);
    EXPECT_EQ(table,
              (std::vector<std::pair<std::string, Execution>>{{"open_something", Execution::background},
                                                              {"get_bedrock_windows_versions", Execution::background},
                                                              {"package_pack", Execution::background},
                                                              {"get_session_uuid", Execution::background},
                                                              {"bring_to_front", Execution::in_order},
                                                              {"copy_folder_command", Execution::in_order},
                                                              {"decompress_zip_file", Execution::in_order},
                                                              {"decompress_addon_zip_file", Execution::in_order},
                                                              {"read_file_range", Execution::background},
                                                              {"keep_archive_copy", Execution::in_order},
                                                              {"unpack_nested_archives", Execution::in_order},
                                                              {"get_device_unique_id", Execution::background}}));
}

TEST_F(Dispatcher, UnknownNamesAreLeftToTheShellToReject) {
    const auto dispatcher = make();
    bool answered = false;
    // The capital O is the only difference from a real command, so this also shows that names are
    // matched with their case. The callback must stay untouched: the caller learns of the unknown
    // name from the return value alone.
    EXPECT_FALSE(dispatcher.dispatch("Open_something", json::object(), [&](Reply) { answered = true; }));
    EXPECT_FALSE(answered);
}

TEST_F(Dispatcher, WhatACommandThrowsBecomesItsRejection) {
    const auto dispatcher = make();
    // Set after the dispatcher is made, yet the hook sees it, because it reads the fixture's state
    // when the task runs. The exception is thrown inside the task, where the dispatcher has to
    // catch it and use its what() text as the error.
    fakes_.session_unreadable = true;
    std::optional<Reply> answer;
    EXPECT_NO_THROW(answer = call(dispatcher, "get_session_uuid", json::object()));
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->error, "the session cannot be read");
}

TEST_F(Dispatcher, InOrderCommandsQueueBehindEachOtherBackgroundOnesRunAsTheirOwnTasks) {
    const auto dispatcher = make();
    std::vector<std::string> answers;
    fs::create_directories(root_ / "src");
    std::ofstream(root_ / "src/a.txt") << "a";
    // dispatch() is called directly here, because the helper would run the task at once and hide
    // the waiting that this test is about.
    ASSERT_TRUE(dispatcher.dispatch(
        "copy_folder_command", {{"sourcePath", (root_ / "src").string()}, {"targetPath", (root_ / "dst").string()}},
        [&](Reply) { answers.push_back("copy"); }));
    // The command has nothing to report, so its successful reply carries JSON null.
    ASSERT_TRUE(dispatcher.dispatch("bring_to_front", json::object(), [&](Reply r) {
        EXPECT_EQ(r.value, nullptr);
        answers.push_back("front");
    }));
    // Nothing runs on the calling thread: both wait on the in-order queue, in the order of their calls.
    EXPECT_TRUE(answers.empty());
    // The missing target folder and the zero counter show that the work itself has not begun, not
    // just that the answers are late.
    EXPECT_FALSE(fs::exists(root_ / "dst"));
    EXPECT_EQ(fakes_.focus_requests, 0);
    ASSERT_EQ(fakes_.in_order.size(), 2u);
    EXPECT_TRUE(fakes_.background.empty());
    run_all(fakes_.in_order);
    EXPECT_EQ(answers, (std::vector<std::string>{"copy", "front"}));
    EXPECT_TRUE(fs::exists(root_ / "dst/a.txt"));
    EXPECT_EQ(fakes_.focus_requests, 1);

    std::optional<Reply> result;

    result.reset();
    // The command takes no arguments, and the extra key does not make it fail.
    ASSERT_TRUE(dispatcher.dispatch("get_session_uuid", {{"path", "ignored"}}, [&](Reply r) { result = r; }));
    EXPECT_FALSE(result);
    ASSERT_EQ(fakes_.background.size(), 1u);
    fakes_.session = "0b9e2c6e-uuid";  // read when the task runs, not at dispatch
    // Runs the task in place without removing it from the queue. Nothing drains the queue
    // afterwards, so it runs once.
    fakes_.background.front()();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->value, "0b9e2c6e-uuid");
}

TEST_F(Dispatcher, SessionUuidIsEmptyWhileNoSessionIsStored) {
    // The fake session starts as nullopt. The command turns that into a successful empty string,
    // so the page does not have to handle null or an error.
    const auto result = call(make(), "get_session_uuid", json::object());
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->value, "");
}

TEST_F(Dispatcher, OpenSomethingRunsTheLauncherWithThePathAsItsOneArgument) {
    const auto dispatcher = make();
    // The quote, the semicolon and the spaces would split or end the argument if a shell read it.
    // One unchanged line in "launched" proves that the path arrived whole, as a single argument.
    auto result = call(dispatcher, "open_something", {{"path", "/home/u/Projects/it's; rm -rf x/"}});
    EXPECT_EQ(result->value, true);
    EXPECT_EQ(read_text(root_ / "launched"), "/home/u/Projects/it's; rm -rf x/\n");

    // A path that starts with a dash would look like an option to the launcher. It is handed over
    // as "./--help", which names the same relative path and cannot be taken for one.
    result = call(dispatcher, "open_something", {{"path", "--help"}});
    EXPECT_EQ(read_text(root_ / "launched"), "./--help\n");

    // The launcher process inherits the test's environment, and the script exits with this value.
    // It is removed right after the call so that later launches exit with 0 again.
    setenv("LAUNCHER_STATUS", "3", 1);
    result = call(dispatcher, "open_something", {{"path", "/tmp/"}});
    unsetenv("LAUNCHER_STATUS");
    // A launcher that ran and failed is still an answered command: ok stays true and the value is
    // false. A launcher that cannot be started gives false as well, while a missing argument is a
    // rejection.
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->value, false);

    result = call(make({.launcher = (root_ / "no-such-launcher").string()}), "open_something", {{"path", "/tmp/"}});
    EXPECT_EQ(result->value, false);

    result = call(dispatcher, "open_something", json::object());
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error,
              "invalid args `path` for command `open_something`: command open_something missing required key path");
}

TEST_F(Dispatcher, ExtractionRejectsTheFirstBadKeyAndRunsNothing) {
    const auto dispatcher = make();
    const fs::path archive = root_ / "a.zip";
    // system() returns 0 only if the whole chain succeeds. ASSERT stops the test here when zip is
    // not installed, rather than letting the later checks fail for an unrelated reason.
    ASSERT_EQ(std::system(("cd " + root_.string() + " && echo x > f.txt && zip -q a.zip f.txt").c_str()), 0);
    // Two of the three required keys are valid, so the error has to name the third. The output
    // folder must not exist afterwards, since the arguments are checked before the extraction
    // starts.
    auto result = call(dispatcher, "decompress_zip_file",
                       {{"filePath", archive.string()}, {"fileTargetPath", (root_ / "out").string()}});
    EXPECT_EQ(result->error,
              "invalid args `deleteFile` for command `decompress_zip_file`: command decompress_zip_file "
              "missing required key deleteFile");
    EXPECT_FALSE(fs::exists(root_ / "out"));
    // Both paths are missing here, and only filePath is named: the check stops at the first
    // missing key.
    result = call(dispatcher, "decompress_zip_file", {{"deleteFile", true}});
    EXPECT_EQ(result->error,
              "invalid args `filePath` for command `decompress_zip_file`: command decompress_zip_file "
              "missing required key filePath");

    // An optional key may be null, which counts the same as leaving it out.
    result = call(dispatcher, "decompress_zip_file",
                  {{"filePath", archive.string()},
                   {"fileTargetPath", (root_ / "out").string()},
                   {"deleteFile", false},
                   {"pathToReplace", nullptr}});
    EXPECT_EQ(result->value, true);
    EXPECT_TRUE(fs::exists(root_ / "out/f.txt"));

    ASSERT_EQ(
        std::system(
            ("cd " + root_.string() + " && mkdir -p A/BP && echo m > A/BP/manifest.json && zip -qr b.zip A").c_str()),
        0);
    // The archive holds A/BP. Because bpFolderName is "BP", that folder ends up under
    // A/behavior_packs/BP. With deleteFile true the archive is removed after it has been
    // extracted.
    result = call(dispatcher, "decompress_addon_zip_file",
                  {{"filePath", (root_ / "b.zip").string()},
                   {"fileTargetPath", (root_ / "addon").string()},
                   {"deleteFile", true},
                   {"bpFolderName", "BP"},
                   {"rpFolderName", nullptr}});
    EXPECT_EQ(result->value, true);
    EXPECT_TRUE(fs::exists(root_ / "addon/A/behavior_packs/BP/manifest.json"));
    EXPECT_FALSE(fs::exists(root_ / "b.zip"));

    // Null is accepted for this key, but a value of another type is not. The rejection quotes the
    // value and the type that was expected.
    result = call(dispatcher, "decompress_addon_zip_file",
                  {{"filePath", "x"}, {"fileTargetPath", "y"}, {"deleteFile", true}, {"bpFolderName", 7}});
    EXPECT_EQ(result->error,
              "invalid args `bpFolderName` for command `decompress_addon_zip_file`: invalid type: "
              "integer `7`, expected a string");
}

TEST_F(Dispatcher, AnImportsExtractionAnswersTheEntriesPassedOverAndLeavesOutFolders) {
    const auto dispatcher = make();
    // Python writes the archive because its names are ones that files on disk would not give: a
    // line break inside a name and a path that climbs out of the target. The doubled backslash
    // leaves \n for Python to turn into a real line break.
    std::ofstream(root_ / "make.py") << "import sys, zipfile\n"
                                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                        "    z.writestr('A/manifest.json', 'a')\n"
                                        "    z.writestr('B/manifest.json', 'b')\n"
                                        "    z.writestr('A/line\\nbreak.png', 'x')\n"
                                        "    z.writestr('../up.txt', 'x')\n";
    ASSERT_EQ(std::system(("python3 " + (root_ / "make.py").string() + " " + (root_ / "c.zip").string()).c_str()), 0);
    // "B/" is left out because the caller asks for it; the other two names are passed over by the
    // extraction itself. Only the second kind has to show up in the report.
    const json arguments = {{"filePath", (root_ / "c.zip").string()},
                            {"fileTargetPath", (root_ / "import").string()},
                            {"deleteFile", false},
                            {"leftOutFolders", {"B/"}},
                            {"reportLeftOut", true}};
    auto result = call(dispatcher, "decompress_zip_file", arguments);
    ASSERT_TRUE(result->ok) << result->error;
    // With reportLeftOut the value is an object instead of plain true. B/manifest.json is not
    // listed, and the entries come in the order in which the archive holds them.
    EXPECT_EQ(result->value, json({{"extracted", true},
                                   {"failure", nullptr},
                                   {"leftOut",
                                    {{{"name", "A/line\nbreak.png"}, {"reason", "control_characters"}},
                                     {{"name", "../up.txt"}, {"reason", "leads_outside"}}}}}));
    EXPECT_TRUE(fs::exists(root_ / "import/A/manifest.json"));
    EXPECT_FALSE(fs::exists(root_ / "import/B"));

    // A failure keeps the same object shape: "extracted" is false, the reason moves into
    // "failure", and "leftOut" is an empty array rather than null.
    result = call(dispatcher, "decompress_zip_file",
                  {{"filePath", (root_ / "none.zip").string()},
                   {"fileTargetPath", (root_ / "none").string()},
                   {"deleteFile", false},
                   {"reportLeftOut", true}});
    EXPECT_EQ(result->value, json({{"extracted", false},
                                   {"failure", {{"reason", "not_found"}, {"values", json::object()}}},
                                   {"leftOut", json::array()}}));

    fs::create_directories(root_ / "tree/A");
    fs::create_directories(root_ / "tree/B");
    std::ofstream(root_ / "tree/A/a.txt") << "a";
    std::ofstream(root_ / "tree/B/b.txt") << "b";
    // The folder copy takes the same leftOutFolders list. Without a report to give, its value is
    // simply true.
    result = call(dispatcher, "copy_folder_command",
                  {{"sourcePath", (root_ / "tree").string()},
                   {"targetPath", (root_ / "copied").string()},
                   {"leftOutFolders", {"B/"}}});
    EXPECT_EQ(result->value, true);
    EXPECT_TRUE(fs::exists(root_ / "copied/A/a.txt"));
    EXPECT_FALSE(fs::exists(root_ / "copied/B"));
}

TEST_F(Dispatcher, CopyFolderAnswersTheCopyOutcome) {
    const auto dispatcher = make();
    fs::create_directories(root_ / "src/Content");
    std::ofstream(root_ / "src/Content/a.txt") << "a";
    auto result = call(dispatcher, "copy_folder_command",
                       {{"sourcePath", (root_ / "src").string()},
                        {"targetPath", (root_ / "dst").string()},
                        {"pathToReplace", nullptr}});
    EXPECT_EQ(result->value, true);
    EXPECT_TRUE(fs::exists(root_ / "dst/Content/a.txt"));

    // A copy that fails puts its reason in the reply's value, in the form of "reason" and
    // "values", and does not use the error text kept for rejections.
    result = call(dispatcher, "copy_folder_command",
                  {{"sourcePath", (root_ / "missing").string()}, {"targetPath", (root_ / "dst").string()}});
    EXPECT_EQ(result->value, json({{"reason", "not_found"}, {"values", json::object()}}));

    // GoogleTest allows one capture of a stream at a time, so each CaptureStderr needs its
    // GetCapturedStderr before the next one starts.
    testing::internal::CaptureStderr();
    // The source exists but is a regular file. That has no reason name of its own, so the answer
    // is io_error with the system's message as "detail", the same message that goes to standard
    // error.
    result = call(dispatcher, "copy_folder_command",
                  {{"sourcePath", (root_ / "src/Content/a.txt").string()}, {"targetPath", (root_ / "dst").string()}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error copying folder: Not a directory\n");
    EXPECT_EQ(result->value, json({{"reason", "io_error"}, {"values", {{"detail", "Not a directory"}}}}));
}

TEST_F(Dispatcher, PackagePackWritesTheArchive) {
    fs::create_directories(root_ / "out/db");
    std::ofstream(root_ / "out/a.txt") << "a";
    // The path ends in a slash, excludedFolders names one folder and excludedFiles is null, so
    // this covers the given and the absent form of an optional list in one call.
    const auto result = call(make(), "package_pack",
                             {{"path", (root_ / "out").string() + "/"},
                              {"finalFilePath", (root_ / "p.zip").string()},
                              {"excludedFolders", {"db"}},
                              {"excludedFiles", nullptr}});
    EXPECT_EQ(result->value, true);
    // The shell line succeeds only if a.txt is listed and no entry contains "db/". The exclamation
    // mark inverts the second pipeline, because grep finding nothing is the wanted result there.
    EXPECT_EQ(std::system(("unzip -l " + (root_ / "p.zip").string() + " | grep -q 'a.txt' && ! unzip -l " +
                           (root_ / "p.zip").string() + " | grep -q db/")
                              .c_str()),
              0);
}

TEST_F(Dispatcher, PackagePackAnswersTheNamesThatCannotBeUnpackedEverywhere) {
    fs::create_directories(root_ / "out/textures");
    // These two names differ only in case, so they are two files on a case-sensitive file system
    // and one file elsewhere. aux.json is a problem of another kind: AUX is a reserved device name
    // on Windows.
    std::ofstream(root_ / "out/textures/Stone.png") << "S";
    std::ofstream(root_ / "out/textures/stone.png") << "s";
    std::ofstream(root_ / "out/aux.json") << "{}";
    testing::internal::CaptureStderr();
    const auto result = call(make(), "package_pack",
                             {{"path", (root_ / "out").string()}, {"finalFilePath", (root_ / "p.zip").string()}});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("names that cannot be unpacked on every system"),
              std::string::npos);
    ASSERT_TRUE(result->value.is_object()) << result->value;
    EXPECT_EQ(result->value["reason"], "names_not_portable");
    const std::string names = result->value["values"]["names"];
    // Directory listings come in no fixed order, so the two problems may appear either way round,
    // and so may the two names within the pair. That makes four valid texts.
    EXPECT_TRUE(names == "aux.json, textures/Stone.png / textures/stone.png" ||
                names == "aux.json, textures/stone.png / textures/Stone.png" ||
                names == "textures/Stone.png / textures/stone.png, aux.json" ||
                names == "textures/stone.png / textures/Stone.png, aux.json")
        << names;
    // The archive must not be left behind, not even with the names that are fine.
    EXPECT_FALSE(fs::exists(root_ / "p.zip"));
}

TEST_F(Dispatcher, PackagePackRecordsItsRunWhileItRunsOnly) {
    std::ofstream(root_ / "a.txt") << "a";
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "out/a.txt") << "a";
    const auto result = call(make({.package_runs_folder = root_ / "runs"}), "package_pack",
                             {{"path", (root_ / "out").string()}, {"finalFilePath", (root_ / "p.zip").string()}});
    EXPECT_EQ(result->value, true);
    // Nothing in the test creates this folder, so its presence shows that the command used it. It
    // must be empty again once packaging has ended.
    EXPECT_TRUE(fs::is_directory(root_ / "runs"));
    EXPECT_TRUE(fs::is_empty(root_ / "runs"));
}

TEST_F(Dispatcher, FailedExtractionsAnswerTheirReasonAndTellWhyOnStandardError) {
    const auto dispatcher = make();
    std::ofstream(root_ / "text.zip") << "this is not a zip archive";
    const fs::path stopped = root_ / "stopped.zip";
    // A stored entry that declares 2 of the 5 bytes it holds: the extraction stops at it.
    std::ofstream(root_ / "make.py") << "import sys, zipfile\n"
                                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                        "    z.writestr('liar.txt', 'hello')\n"
                                        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                                        "at = data.rfind(b'PK\\x01\\x02')\n"
                                        "data[at + 24:at + 28] = (2).to_bytes(4, 'little')\n"
                                        "open(sys.argv[1], 'wb').write(data)\n";
    // The script writes a valid archive and then overwrites the uncompressed size in the central
    // directory, changing 5 to 2. The data itself is untouched, so the mismatch shows only while
    // the entry is being extracted.
    ASSERT_EQ(std::system(("python3 " + (root_ / "make.py").string() + " " + stopped.string()).c_str()), 0);
    // told is the exact text expected on standard error, where empty means silence; answer is the
    // expected value of the reply.
    struct Case {
        fs::path archive;
        std::string told;
        json answer;
    };
    const Case cases[] = {
        // What cannot be opened is told by the answer alone.
        {root_ / "missing.zip", "", {{"reason", "not_found"}, {"values", json::object()}}},
        {root_ / "text.zip",
         "Not extracting " + (root_ / "text.zip").string() + ": it is not a ZIP archive\n",
         {{"reason", "not_an_archive"}, {"values", json::object()}}},
        {stopped,
         "Error copying file " + (root_ / "out/liar.txt").string() +
             ": the entry holds more than its declared 2 bytes; the file was removed\n"
             "Stopped extracting " +
             stopped.string() + ": an entry held more than it declared; everything extracted was removed\n",
         {{"reason", "over_declared_size"}, {"values", {{"entry", "liar.txt"}}}}},
    };
    // The cases share one target folder. Checking after each of them that it does not exist also
    // guarantees that the next one starts without leftovers.
    for (const auto& [archive, told, answer] : cases) {
        testing::internal::CaptureStderr();
        const auto result =
            call(dispatcher, "decompress_zip_file",
                 {{"filePath", archive.string()}, {"fileTargetPath", (root_ / "out").string()}, {"deleteFile", true}});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), told) << archive;
        EXPECT_EQ(result->value, answer) << archive;
        EXPECT_FALSE(fs::exists(root_ / "out")) << archive;
    }
}

TEST_F(Dispatcher, FailedPackagingAnswersItsReasonAndTellsWhereTheOutputFailed) {
    const auto dispatcher = make();
    fs::create_directories(root_ / "out");
    std::ofstream(root_ / "out/a.txt") << "a";
    // A folder stands where the archive should be written, so opening the output fails although
    // the path exists.
    fs::create_directories(root_ / "folder.zip");
    // out and errors are the texts expected on standard output and standard error. A failure to
    // open the archive is told on the first, a failure to list the tree on the second, so each
    // case leaves one of them empty.
    struct Case {
        fs::path tree;
        fs::path archive;
        std::string out;
        std::string errors;
        std::string reason;
    };
    const Case cases[] = {
        {root_ / "out", root_ / "no/such/p.zip", "Error creating zip file\n", "", "not_found"},
        {root_ / "out", root_ / "folder.zip", "Error opening existing zip file\n", "", "io_error"},
        {root_ / "missing", root_ / "p.zip", "",
         "Error writing zip file " + (root_ / "p.zip").string() + ": cannot list " + (root_ / "missing").string() +
             ": No such file or directory\n",
         "not_found"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const auto result =
            call(dispatcher, "package_pack", {{"path", c.tree.string()}, {"finalFilePath", c.archive.string()}});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.archive;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.archive;
        // at() throws when the value is not an object with this key, so an unexpected success
        // fails the test instead of comparing against null.
        EXPECT_EQ(result->value.at("reason"), c.reason) << c.archive;
    }
    EXPECT_FALSE(fs::exists(root_ / "p.zip"));
}

TEST_F(Dispatcher, GameVersionsRejectWithTheCommandsText) {
    using kestovar::testing::HttpResponse;
    // The body "Not Found" is not JSON. The rejection reports that parsing failed at the first
    // character; the status 404 does not appear in it.
    const kestovar::testing::LocalHttpServer server([](const auto&) {
        return HttpResponse{404, "Not Found", "text/plain"};
    });
    auto result = call(make({.game_versions_url = server.base_url()}), "get_bedrock_windows_versions", json::object());
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error, "Failed to parse Minecraft versions: expected value at line 1 column 1");

    const kestovar::testing::LocalHttpServer good([](const auto&) {
        return HttpResponse{200, R"({"windows":{"stable":"1","versions":["1"]}})", "application/json"};
    });
    result = call(make({.game_versions_url = good.base_url()}), "get_bedrock_windows_versions", json::object());
    EXPECT_TRUE(result->ok);
    // The reply is the object found under "windows", not the whole document.
    EXPECT_EQ(result->value, (json{{"stable", "1"}, {"versions", {"1"}}}));
}

// The defaults once read themselves: the versions request then gave up after a millisecond or so.
TEST_F(Dispatcher, GameVersionsWaitForASlowDocumentAsLongAsTheBuildSays) {
    // The timeout is left at its default in the request below, so this check ties that request to
    // the constant from the build.
    EXPECT_EQ(CommandSettings{}.game_versions_timeout, default_game_versions_timeout);
    using kestovar::testing::HttpResponse;
    // The answer comes after 300 milliseconds, long enough for a timeout of a few milliseconds to
    // fail and short enough to keep the test quick.
    const kestovar::testing::LocalHttpServer slow([](const auto&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return HttpResponse{200, R"({"windows":{"stable":"1","versions":["1"]}})", "application/json"};
    });
    const auto result =
        call(make({.game_versions_url = slow.base_url()}), "get_bedrock_windows_versions", json::object());
    EXPECT_TRUE(result->ok) << result->error;
}

TEST_F(Dispatcher, DeviceIdAcceptsAnyArgumentObject) {
    CommandSettings settings;
    // The paths do not exist, so nothing is read from the machine that runs the test, and the
    // hardware query is replaced by a fixed answer. The id is then the same everywhere: "hw-"
    // followed by "fixed".
    settings.machine_queries = [] {
        auto queries = linux_machine_queries("/nonexistent", "/nonexistent", "/nonexistent");
        queries.hardware_id = []() -> Result<std::string> { return "fixed"; };
        return queries;
    };
    // Captured only to keep the command's output out of the test log; the text is not checked.
    testing::internal::CaptureStdout();
    const auto result = call(make(settings), "get_device_unique_id", {{"anything", 1}});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result->value, "hw-fixed");
}

TEST_F(Dispatcher, ARangeReadGivesTheBytesUpToTheFilesEndAndNoMoreThanOneReadAllows) {
    const auto dispatcher = make();
    std::ofstream(root_ / "f.bin", std::ios::binary) << "0123456789";
    const std::string file = (root_ / "f.bin").string();
    // Turns a reply into one comparable string. A successful reply without bytes gives "(no
    // bytes)", which keeps it apart from an empty read, and a failure starts with "error: ".
    const auto bytes = [&](std::uint64_t offset, std::uint64_t length) {
        const auto result =
            call(dispatcher, "read_file_range", {{"path", file}, {"offset", offset}, {"length", length}});
        return result->ok ? result->bytes.value_or("(no bytes)") : "error: " + result->error;
    };
    EXPECT_EQ(bytes(2, 3), "234");
    // The file has 10 bytes. From offset 8 only two are left, so 100 requested bytes give "89";
    // offset 20 lies past the end and gives an empty success, not an error.
    EXPECT_EQ(bytes(8, 100), "89");
    EXPECT_EQ(bytes(20, 5), "");
    // The limit applies to the length asked for, not to what the file could supply: one byte over
    // it is refused although the file holds only 10.
    EXPECT_EQ(bytes(0, max_range_bytes + 1), "error: a range of " + std::to_string(max_range_bytes + 1) +
                                                 " bytes is more than the " + std::to_string(max_range_bytes) +
                                                 " one read gives");
    const auto missing =
        call(dispatcher, "read_file_range", {{"path", (root_ / "missing").string()}, {"offset", 0}, {"length", 1}});
    EXPECT_EQ(missing->error, "No such file or directory: " + (root_ / "missing").string());

    // The reader's reasons, as a caller on the host sees them.
    const std::tuple<fs::path, std::uint64_t, std::error_code> reasons[] = {
        {root_ / "f.bin", max_range_bytes + 1, FileRangeError::too_long},
        {root_, 1, FileRangeError::not_a_file},
        {root_ / "missing", 1, std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    // Calls the reader directly, without the dispatcher, because a reply carries only text while
    // the host can compare error codes.
    for (const auto& [path, length, code] : reasons) EXPECT_EQ(read_file_range(path, 0, length).code(), code) << path;

    // Reading a pipe that nobody writes to could wait forever. The reader has to notice that it is
    // not a regular file and return; ended is false if it waited.
    const auto [ended, piped] = kestovar::testing::read_beside_silent_pipe(
        root_ / "pipe", [&] { return read_file_range(root_ / "pipe", 0, 1); });
    EXPECT_TRUE(ended) << "the read waited at the pipe";
    EXPECT_EQ(piped.code(), FileRangeError::not_a_file);
}

TEST_F(Dispatcher, PathArgumentsOutsideTheScopeAreRejectedAndNothingRuns) {
    const auto dispatcher = make();
    // The same archive is placed on both sides of the scope, so a refusal can only come from where
    // the path lies, not from what the file holds.
    ASSERT_EQ(std::system(("cd " + root_.string() +
                           " && mkdir -p outside src && echo x > src/f.txt && zip -q a.zip src/f.txt && "
                           "cp a.zip outside/b.zip")
                              .c_str()),
              0);
    const std::string inside_archive = (root_ / "a.zip").string();
    const std::string outside_archive = (outside() / "b.zip").string();
    // This path is never created by the test. If it exists at the end, a command wrote outside the
    // scope.
    const std::string escape = (outside() / "autostart").string();
    // key is the argument that the rejection must name, and path is the refused path it must
    // quote.
    struct Case {
        std::string command;
        json arguments;
        std::string key;
        std::string path;
    };
    // Nearly all cases keep the other path inside the scope, so the named key is the only cause.
    // The first unpack_nested_archives case has both outside and expects filePath, the one checked
    // first.
    const std::vector<Case> cases = {
        {"copy_folder_command",
         {{"sourcePath", outside().string()}, {"targetPath", (root_ / "dst").string()}},
         "sourcePath",
         outside().string()},
        {"copy_folder_command",
         {{"sourcePath", (root_ / "src").string()}, {"targetPath", escape}},
         "targetPath",
         escape},
        {"decompress_zip_file",
         {{"filePath", outside_archive}, {"fileTargetPath", (root_ / "dst").string()}, {"deleteFile", true}},
         "filePath",
         outside_archive},
        {"decompress_zip_file",
         {{"filePath", inside_archive}, {"fileTargetPath", escape}, {"deleteFile", true}},
         "fileTargetPath",
         escape},
        {"decompress_addon_zip_file",
         {{"filePath", inside_archive}, {"fileTargetPath", escape}, {"deleteFile", false}},
         "fileTargetPath",
         escape},
        {"package_pack",
         {{"path", outside().string()}, {"finalFilePath", (root_ / "p.zip").string()}},
         "path",
         outside().string()},
        {"package_pack",
         {{"path", (root_ / "src").string()}, {"finalFilePath", escape + ".zip"}},
         "finalFilePath",
         escape + ".zip"},
        {"open_something", {{"path", escape}}, "path", escape},
        {"read_file_range", {{"path", outside_archive}, {"offset", 0}, {"length", 4}}, "path", outside_archive},
        {"keep_archive_copy", {{"filePath", inside_archive}, {"targetPath", escape}}, "targetPath", escape},
        {"unpack_nested_archives",
         {{"filePath", outside_archive}, {"targetPath", escape}},
         "filePath",
         outside_archive},
        {"unpack_nested_archives", {{"filePath", inside_archive}, {"targetPath", escape}}, "targetPath", escape},
    };
    for (const Case& c : cases) {
        const auto result = call(dispatcher, c.command, c.arguments);
        EXPECT_FALSE(result->ok) << c.command << " " << c.key;
        EXPECT_EQ(result->error,
                  "invalid args `" + c.key + "` for command `" + c.command + "`: forbidden path: " + c.path);
    }
    // The cases share these targets, so one check after the loop covers them all. "launched" would
    // have been written by the launcher script if open_something had started it.
    EXPECT_FALSE(fs::exists(root_ / "dst"));
    EXPECT_FALSE(fs::exists(escape));
    EXPECT_FALSE(fs::exists(escape + ".zip"));
    EXPECT_FALSE(fs::exists(root_ / "p.zip"));
    EXPECT_FALSE(fs::exists(root_ / "launched"));
    EXPECT_TRUE(fs::exists(inside_archive));  // deleteFile never ran
    EXPECT_TRUE(fs::exists(outside_archive));
}

namespace {

// A small tmpfs mounted at `place` for one test, unmounted when it goes; `error` says why it could not be mounted.
class SmallDisk {
public:
    // The mount point has to exist before the mount. Mounting usually needs root, so a failure is
    // kept in error for the test to report instead of being thrown.
    SmallDisk(const fs::path& place, const std::string& options) : place_(place) {
        fs::create_directories(place);
        const std::string command = "mount -t tmpfs -o " + options + " tmpfs '" + place.string() + "' 2>&1";
        mounted_ = std::system(command.c_str()) == 0;
        if (!mounted_) error = "cannot mount a tmpfs here (" + command + " failed); run as root where mounting works";
    }
    // Unmounts only what was mounted. The disk is a local of the test body and so goes before the
    // fixture, which lets the temporary folder be removed afterwards.
    ~SmallDisk() {
        if (mounted_) (void)std::system(("umount '" + place_.string() + "'").c_str());
    }
    // A copy would unmount the same place a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    std::string error;

private:
    fs::path place_;
    bool mounted_ = false;
};

}  // namespace

TEST_F(Dispatcher, AFullOrReadOnlyDiskIsTheReasonOfTheFailure) {
    const SmallDisk full(root_ / "full", "size=1m");
    // GTEST_SKIP returns from the test. If the second mount fails, the first disk is still
    // unmounted by its destructor.
    if (!full.mounted()) GTEST_SKIP() << full.error;
    const SmallDisk read_only(root_ / "read-only", "size=1m,ro");
    if (!read_only.mounted()) GTEST_SKIP() << read_only.error;
    const auto dispatcher = make();
    // The noise file is 3145728 bytes, or 3 MiB, against a disk of 1 MiB, so packaging runs out of
    // space partway through.
    fs::create_directories(root_ / "tree");
    // Random bytes do not compress: their archive is as large as they are.
    ASSERT_EQ(std::system(("head -c 3145728 /dev/urandom > '" + (root_ / "tree/noise.bin").string() + "'").c_str()), 0);

    // One capture spans the three calls below. Their messages are dropped, since only the answers
    // matter here.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto result = call(dispatcher, "package_pack",
                       {{"path", (root_ / "tree").string() + "/"}, {"finalFilePath", (root_ / "full/p.zip").string()}});
    EXPECT_EQ(result->value, json({{"reason", "no_space"}, {"values", json::object()}}));
    // The partly written archive must be gone. The free space expected further down also depends
    // on this.
    EXPECT_TRUE(fs::is_empty(root_ / "full"));
    result = call(dispatcher, "package_pack",
                  {{"path", (root_ / "tree").string() + "/"}, {"finalFilePath", (root_ / "read-only/p.zip").string()}});
    EXPECT_EQ(result->value, json({{"reason", "read_only"}, {"values", json::object()}}));

    // An archive that would not fit is refused before anything is written, saying how much it needs.
    ASSERT_EQ(std::system(("cd '" + (root_ / "tree").string() + "' && zip -q -0 ../big.zip noise.bin").c_str()), 0);
    result = call(dispatcher, "decompress_zip_file",
                  {{"filePath", (root_ / "big.zip").string()},
                   {"fileTargetPath", (root_ / "full/import").string()},
                   {"deleteFile", false}});
    (void)testing::internal::GetCapturedStdout();
    (void)testing::internal::GetCapturedStderr();
    // ASSERT, because the checks that follow read keys that only this reason carries.
    ASSERT_EQ(result->value.at("reason"), "would_not_fit") << result->value.dump();
    EXPECT_EQ(result->value.at("values").at("needed"), "4.1 MiB") << result->value.dump();
    // Free space is that of the whole empty disk. The need is above the 3 MiB that the entry
    // holds, so the check asks for more than the bare size of the contents.
    EXPECT_EQ(result->value.at("values").at("free"), "1.0 MiB") << result->value.dump();
    EXPECT_TRUE(fs::is_empty(root_ / "full"));
}

// Error codes without a reason name of their own become io_error, and the code's message is added
// as "detail". In the third case the failure already has a "detail", and that value is kept rather
// than overwritten. The failure's own text, "cannot read x", is not part of the answer.
TEST(FailureAnswer, AReasonThePageHasNoNameForCarriesWhatItMeans) {
    const struct {
        kestovar::Failure failure;
        json values;
    } cases[] = {
        {{"cannot read x", FileRangeError::not_a_file}, {{"detail", "it is not a regular file"}}},
        {{"cannot read x", FileRangeError::too_long}, {{"detail", "the range is longer than one read gives"}}},
        {kestovar::Failure{"cannot read x", FileRangeError::too_long}.naming("detail", "kept"), {{"detail", "kept"}}},
    };
    for (const auto& [failure, values] : cases)
        EXPECT_EQ(failure_answer(failure), json({{"reason", "io_error"}, {"values", values}})) << failure.text;
}
