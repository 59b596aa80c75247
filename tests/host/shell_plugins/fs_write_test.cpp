/*
 * Checks what the file plugin's write and create commands leave on disk: after overlapping writes,
 * appends, failures and writes through links. Two ways lead into the plugin. `write` goes through
 * the harness's `run`, which asks the policy and waits for the answer; `start_write` calls the
 * command itself and gives back a future, so that many writes can be pending. Both take their
 * request from `body_request`, and the tests then look at the files directly, past the plugin.
 */
#include "fs_plugin.h"
#include "plugin_harness.h"

#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>

namespace kestovar::shell::testing {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

class FsWriteTest : public PluginHarness {
protected:
    const Plugin plugin = make_fs_plugin();

    // The bytes travel alone as the request's body, so path and options go into headers, the
    // options as JSON text; without options that text is `{}`.
    static ipc::Request body_request(const fs::path& path, std::string bytes, json options = json::object()) {
        ipc::Request request;
        request.body = ipc::RequestBody{{std::move(bytes)}};
        request.headers = {{"path", path.string()}, {"options", options.dump()}};
        return request;
    }

    // Hides the harness's `write`, so a test that wants a file put there without the plugin says
    // `PluginHarness::write`.
    ipc::Reply write(const std::string& command, const fs::path& path, std::string bytes,
                     json options = json::object()) {
        return run(plugin, command, body_request(path, std::move(bytes), std::move(options)));
    }

    // Sends a write as the page does and does not wait: several can be under way at once.
    std::future<ipc::Reply> start_write(const fs::path& path, std::string bytes, json options = json::object()) {
        // A promise cannot be copied and has to live until the answer comes, perhaps after this
        // function has returned; the callback's shared pointer keeps it.
        auto answer = std::make_shared<std::promise<ipc::Reply>>();
        std::future<ipc::Reply> future = answer->get_future();
        ipc::Request request = body_request(path, std::move(bytes), std::move(options));
        request.command = "plugin:fs|write_file";
        // Written by hand in place of the policy's judgement, which this way round does not ask
        // for.
        const std::vector<Grant> grants = {Grant{true, {"main"}, {}, std::nullopt}};
        PluginCall call{shell(), request, grants, [answer](ipc::Reply reply) { answer->set_value(std::move(reply)); }};
        plugin.commands.at("write_file")(call);
        return future;
    }

    static std::vector<std::string> names_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so they are sorted to compare
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FsWriteTest, OverlappingWritesOfOneFileEndWithTheLastOneCalledAndNeverShowAPart) {
    const fs::path file = app_data() / "project.json";
    // Different sizes, so that an older, longer write finishing late would show.
    std::vector<std::string> contents;
    // The number at the end keeps the contents distinct where letter and length repeat: 0 and 26
    // are both 2,000,000 times "a", followed by "0" or "26". The last one, 39, is ten times "n"
    // and "39", so it is short and follows a long one.
    for (int i = 0; i < 40; ++i)
        contents.push_back(std::string(i % 2 == 0 ? 2'000'000 : 10, static_cast<char>('a' + i % 26)) +
                           std::to_string(i));
    // The file exists before the reader starts; a missing file would read as an empty text, which
    // is none of the contents.
    PluginHarness::write(file, contents.front());

    std::atomic<bool> writing{true};
    std::set<std::string> seen;
    std::thread reader([&] {
        while (writing) {
            std::ifstream in(file, std::ios::binary);
            seen.insert(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    });
    std::vector<std::future<ipc::Reply>> answers;
    // All calls come from this one thread, which is what gives "the last one called" its meaning.
    for (const std::string& content : contents) answers.push_back(start_write(file, content));
    for (auto& answer : answers) {
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        EXPECT_TRUE(answer.get().ok);
    }
    writing = false;
    // `seen` has no lock: the reader alone fills it, and it is looked at only after the join.
    reader.join();

    EXPECT_EQ(PluginHarness::read(file), contents.back());
    const std::set<std::string> written(contents.begin(), contents.end());
    // Each text the reader got must be one of the contents as a whole; a mix or a beginning of one
    // is not in the set.
    for (const std::string& content : seen)
        EXPECT_TRUE(written.count(content)) << "a reader saw a part of " << content.size() << " bytes";
    EXPECT_EQ(names_in(app_data()), std::vector<std::string>({"project.json"}));  // nothing left beside it
}

TEST_F(FsWriteTest, AppendsStayAppendsInTheOrderCalled) {
    const fs::path file = app_data() / "logs" / "2026-12-16.log";
    fs::create_directories(file.parent_path());
    std::vector<std::future<ipc::Reply>> answers;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        expected += line;
        answers.push_back(start_write(file, line, {{"append", true}}));
    }
    // Every answer is taken before the file is read, so no append is still under way then.
    for (auto& answer : answers) EXPECT_TRUE(answer.get().ok);
    EXPECT_EQ(PluginHarness::read(file), expected);
}

TEST_F(FsWriteTest, AReplacedFileKeepsItsPermissionsAndAFailedWriteKeepsTheOldContent) {
    const fs::path file = app_data() / "settings.json";
    PluginHarness::write(file, "old");
    // This is mode 0640. A new file under the common umask 022 gets 0644, so a replacement that
    // forgets the old mode would show.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(write("write_text_file", file, "new").ok);
    EXPECT_EQ(PluginHarness::read(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // `createNew` refuses a name that is taken; the read after it shows that "clobber" did not
    // reach the file.
    EXPECT_EQ(write("write_file", file, "clobber", {{"createNew", true}}).error,
              "File exists (os error 17): " + file.string());
    EXPECT_EQ(PluginHarness::read(file), "new");
    fs::create_directories(app_data() / "folder");
    EXPECT_EQ(write("write_file", app_data() / "folder", "x").error,
              "Is a directory (os error 21): " + (app_data() / "folder").string());
    // A helper file left by one of the two failed writes would appear in this list.
    EXPECT_EQ(names_in(app_data()), std::vector<std::string>({"folder", "settings.json"}));
}

TEST_F(FsWriteTest, CreateEmptiesOrMakesTheFileAndAnswersNull) {
    const fs::path file = app_data() / "made.txt";
    const ipc::Reply made = run(plugin, "create", json{{"path", file.string()}});
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_TRUE(made.value.is_null());
    EXPECT_EQ(fs::file_size(file), 0u);
    // Gives the second create something to empty; on the empty file it could not be told from
    // doing nothing.
    PluginHarness::write(file, "content");
    ASSERT_TRUE(run(plugin, "create", json{{"path", file.string()}}).ok);
    EXPECT_EQ(fs::file_size(file), 0u);
}

// A link inside the scope is judged by where it points, also when nothing is there yet.
TEST_F(FsWriteTest, NoWriteGoesThroughALinkOutOfTheScope) {
    const fs::path outside_target = outside() / "planted.txt";
    const fs::path dangling = app_data() / "dangling";
    // The target does not exist, so a plain question whether the link exists says no, and the name
    // could pass for a new file inside the scope.
    fs::create_symlink(outside_target, dangling);
    const fs::path relative_dangling = downloads() / "relative";
    // A relative target counts from the link's own folder: downloads/../outside/relative.txt lies
    // outside.
    fs::create_symlink(fs::path("..") / "outside" / "relative.txt", relative_dangling);
    const fs::path loop = app_data() / "loop";
    // A link to itself never resolves to a place that could be judged, and it is expected to be
    // refused like the others.
    fs::create_symlink(loop, loop);

    for (const fs::path& link : {dangling, relative_dangling, loop}) {
        for (const std::string command : {"write_file", "write_text_file"}) {
            EXPECT_EQ(write(command, link, "page bytes").error, "forbidden path: " + link.string())
                << command << " " << link;
            EXPECT_EQ(write(command, link, "page bytes", {{"append", true}}).error, "forbidden path: " + link.string())
                << link;
        }
        EXPECT_EQ(run(plugin, "create", json{{"path", link.string()}}).error, "forbidden path: " + link.string())
            << link;
        // The refusal must also leave the link itself alone, not put a plain file in its place.
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    }
    EXPECT_EQ(names_in(outside()), std::vector<std::string>{});

    // A link to a place inside the scope writes there and stays a link.
    const fs::path inside_target = app_data() / "target.json";
    const fs::path inside_link = app_data() / "inside";
    fs::create_symlink(inside_target, inside_link);
    // The target is not there yet, so the first write makes it through the link, the second
    // replaces "first" by "second", and the append gives "second+".
    ASSERT_TRUE(write("write_text_file", inside_link, "first").ok);
    ASSERT_TRUE(write("write_text_file", inside_link, "second").ok);
    ASSERT_TRUE(write("write_text_file", inside_link, "+", {{"append", true}}).ok);
    // Moving a finished file over the name as given would have replaced the link and left the
    // target untouched.
    EXPECT_TRUE(fs::is_symlink(inside_link));
    EXPECT_EQ(PluginHarness::read(inside_target), "second+");
}

}  // namespace
}  // namespace kestovar::shell::testing
