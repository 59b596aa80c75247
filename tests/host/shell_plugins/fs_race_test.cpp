/*
 * Runs the file plugin's changing commands on names in a folder that a second thread keeps
 * exchanging for a link to the outside, then compares the outside with a listing taken beforehand.
 * The two threads share the stop flag, the flip counter and the two names on disk, so the flag and
 * the counter are atomic. A command may succeed or be refused depending on the moment it hits; the
 * refusals are counted for the printed figures and not asserted. The fixed demand is that the two
 * listings are equal.
 */
#include "fs_plugin.h"
#include "plugin_harness.h"

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace kestovar::shell::testing {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// What lies below a folder: each path with its content ("/" for a folder).
std::map<std::string, std::string> tree_of(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Asking for a folder follows links, so a link to a folder is listed as "/" too, but the
        // iterator does not go down into it.
        tree[name] = entry.is_directory() ? "/" : kestovar::testing::read_file(entry.path());
    }
    return tree;
}

struct RaceCase {
    const char* name;
    // Runs the command once on the path `swapped / <a name of round i>`; its answer does not matter.
    std::function<ipc::Reply(const fs::path& swapped, int round)> command;
};

// A folder of the scope flips, as fast as it can, between itself and a link to the outside, while the
// plugin checks and changes paths in it. Whatever the timing, nothing outside changes.
class FsRaceTest : public PluginHarness {
protected:
    const Plugin plugin = make_fs_plugin();

    // Hides the harness's `write`, which puts a file on disk without the plugin; the tests name
    // that one as `PluginHarness::write`.
    ipc::Reply write(const fs::path& path, const std::string& bytes, json options = json::object()) {
        ipc::Request request;
        request.body = ipc::RequestBody{{bytes}};
        request.headers = {{"path", path.string()}, {"options", options.dump()}};
        return run(plugin, "write_file", std::move(request));
    }
};

TEST_F(FsRaceTest, AFolderSwappedForALinkAfterTheCheckLeadsNothingOutOfTheScope) {
    constexpr int rounds = 150;
    const fs::path swapped = app_data() / "Projects";
    const fs::path other_name = app_data() / "Projects-link";
    // What the outside holds beforehand: the files and folders the removals aim at.
    for (int i = 0; i < rounds; ++i) {
        // The same names exist on both sides, so a command finds its target whichever way the
        // folder points at that moment.
        for (const fs::path& base : {outside(), swapped}) {
            PluginHarness::write(base / ("victim-" + std::to_string(i)), "keep");
            PluginHarness::write(base / ("tree-" + std::to_string(i)) / "inner.txt", "keep");
        }
        // One source per round, because a rename that succeeds uses it up.
        PluginHarness::write(app_data() / ("moved-" + std::to_string(i)), "moved");
    }
    fs::create_directory_symlink(outside(), other_name);
    // Taken before the flipping starts, while `swapped` is still the real folder.
    const auto outside_before = tree_of(outside());

    // The order matters: "append" and "create" need the victims that "remove" then takes away.
    const RaceCase cases[] = {
        {"write_file",
         [&](const fs::path& folder, int i) { return write(folder / ("w-" + std::to_string(i)), "page"); }},
        {"append",
         [&](const fs::path& folder, int i) {
             return write(folder / ("victim-" + std::to_string(i)), "+", {{"append", true}});
         }},
        {"create",
         [&](const fs::path& folder, int i) {
             return run(plugin, "create", json{{"path", (folder / ("victim-" + std::to_string(i))).string()}});
         }},
        {"mkdir",
         [&](const fs::path& folder, int i) {
             return run(plugin, "mkdir",
                        json{{"path", (folder / ("made-" + std::to_string(i)) / "deep").string()},
                             {"options", {{"recursive", true}}}});
         }},
        {"remove",
         [&](const fs::path& folder, int i) {
             return run(plugin, "remove", json{{"path", (folder / ("victim-" + std::to_string(i))).string()}});
         }},
        {"remove recursive",
         [&](const fs::path& folder, int i) {
             return run(
                 plugin, "remove",
                 json{{"path", (folder / ("tree-" + std::to_string(i))).string()}, {"options", {{"recursive", true}}}});
         }},
        {"rename",
         [&](const fs::path& folder, int i) {
             return run(plugin, "rename",
                        json{{"oldPath", (app_data() / ("moved-" + std::to_string(i))).string()},
                             {"newPath", (folder / ("moved-" + std::to_string(i))).string()}});
         }},
    };

    std::atomic<bool> flipping{true};
    std::atomic<long> flips{0};
    std::thread flipper([&] {
        while (flipping) {
            // The exchange swaps both names in one step, so `swapped` is never missing; two plain
            // renames would leave a gap in which commands fail for want of the folder.
            if (::renameat2(AT_FDCWD, swapped.c_str(), AT_FDCWD, other_name.c_str(), RENAME_EXCHANGE) == 0) ++flips;
        }
    });
    std::map<std::string, int> refused;
    for (const auto& race : cases)
        for (int i = 0; i < rounds; ++i)
            if (!race.command(swapped, i).ok) ++refused[race.name];
    flipping = false;
    // Joined before the first ASSERT, which may leave the function while the thread still uses its
    // locals.
    flipper.join();

    // Where the exchange fails each time, the rest would pass without having tested a race.
    ASSERT_GT(flips.load(), 0);
    for (const auto& race : cases)
        std::printf("[ figure ] %s: %d of %d refused while the folder flipped\n", race.name, refused[race.name],
                    rounds);
    // Names and contents are both compared: a removed victim, a new "made-3" or "keep" turned into
    // "keep+" all show.
    EXPECT_EQ(tree_of(outside()), outside_before);
}

}  // namespace
}  // namespace kestovar::shell::testing
