/*
 * Puts questions to the path plugin and compares each answer or error text with a fixed
 * expectation. Joining, splitting and normalizing are judged on the text of the paths, which need
 * not exist on disk. `resolve_directory` instead depends on the shell's folders, which the harness
 * lays in a temporary folder, and on the user's home folder. Each test goes through `call`, and so
 * through the harness's policy check.
 */
#include "path_plugin.h"
#include "plugin_harness.h"

#include <glib.h>

namespace kestovar::shell::testing {
namespace {

using json = nlohmann::json;

class PathPluginTest : public PluginHarness {
protected:
    const Plugin plugin = make_path_plugin();

    ipc::Reply call(const std::string& command, json args) { return run(plugin, command, std::move(args)); }
};

TEST_F(PathPluginTest, ResolveDirectoryAnswersTheShellsFolders) {
    // 14 and 15 give the same folder here because the harness sets up the shell with "appdata"
    // twice.
    EXPECT_EQ(call("resolve_directory", {{"directory", 14}}).value, app_data().string());
    EXPECT_EQ(call("resolve_directory", {{"directory", 15}}).value, app_data().string());
    EXPECT_EQ(call("resolve_directory", {{"directory", 7}}).value, downloads().string());
    EXPECT_EQ(call("resolve_directory", {{"directory", 17}}).value, (app_data() / "logs").string());
    EXPECT_EQ(call("resolve_directory", {{"directory", 21}}).value, std::string(g_get_home_dir()));
    const ipc::Reply app_config = call("resolve_directory", {{"directory", 13}});
    // Only the end is compared, the configured identifier as the last part; the folder before it
    // is left open.
    EXPECT_TRUE(app_config.value.get<std::string>().ends_with("/" + shell().description().config.identifier));
    EXPECT_EQ(call("resolve_directory", {{"directory", 11}}).error, "unknown path: no folder for directory 11");
    // A number written as text is refused, not converted.
    EXPECT_EQ(
        call("resolve_directory", {{"directory", "14"}}).error,
        "invalid args `directory` for command `resolve_directory`: invalid type: string \"14\", expected an integer");
}

TEST_F(PathPluginTest, JoinAnswersAsThePageExpects) {
    // A doubled slash shrinks to one, a slash at the very end of the last part stays, and no parts
    // at all give an empty text, not an error.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"/data/app", "Projects", "p1", "project.json"}, "/data/app/Projects/p1/project.json"},
        {{"/data/app/", "/Projects"}, "/Projects"},  // an absolute part starts over
        {{"/data/app/", "Projects/"}, "/data/app/Projects/"},
        {{"a", "b"}, "a/b"},
        {{"/a//b", "c"}, "/a/b/c"},
        {{}, ""},
    };
    for (const auto& [parts, joined] : cases)
        EXPECT_EQ(call("join", {{"paths", parts}}).value, joined) << json(parts).dump();
    // A single text is not taken for a list of one.
    EXPECT_EQ(call("join", {{"paths", "a"}}).error,
              "invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence");
}

TEST_F(PathPluginTest, LexicalQuestions) {
    // The answer is JSON so that texts and booleans fit in one table.
    struct Case {
        std::string command;
        json args;
        json answer;
    };
    // A slash at the end does not count as an empty last part: "/a/b/" is named "b" and lies in
    // "/a". The extension comes without its dot, in its own case, and from the last dot on. In
    // "/a/./b/../c/" the "." goes, "b/.." cancels out and the end slash is dropped, which leaves
    // "/a/c"; where nothing is left, as for "a/..", the answer is ".".
    const std::vector<Case> cases = {
        {"basename", {{"path", "/a/b/skin.png"}}, "skin.png"},
        {"basename", {{"path", "/a/b/"}}, "b"},
        {"basename", {{"path", "/a/b/skin.png"}, {"ext", ".png"}}, "skin"},
        {"dirname", {{"path", "/a/b/skin.png"}}, "/a/b"},
        {"dirname", {{"path", "/a/b/"}}, "/a"},
        {"extname", {{"path", "/a/b/skin.PNG"}}, "PNG"},
        {"extname", {{"path", "/a/b/archive.tar.gz"}}, "gz"},
        {"is_absolute", {{"path", "/a"}}, true},
        {"is_absolute", {{"path", "a/b"}}, false},
        {"normalize", {{"path", "/a/./b/../c/"}}, "/a/c"},
        {"normalize", {{"path", "a/.."}}, "."},
        {"resolve", {{"paths", {"/a", "b", "../c"}}}, "/a/c"},
    };
    for (const Case& c : cases) {
        const ipc::Reply reply = call(c.command, c.args);
        EXPECT_TRUE(reply.ok) << c.command << " " << c.args.dump() << ": " << reply.error;
        EXPECT_EQ(reply.value, c.answer) << c.command << " " << c.args.dump();
    }
    // A question without an answer is an error that names the path, not an empty text.
    EXPECT_EQ(call("extname", {{"path", "/a/b/README"}}).error, "the path has no extension: /a/b/README");
    EXPECT_EQ(call("dirname", {{"path", "/"}}).error, "the path has no parent folder: /");
    EXPECT_EQ(call("basename", {{"path", "/"}}).error, "the path has no file name: /");
}

}  // namespace
}  // namespace kestovar::shell::testing
