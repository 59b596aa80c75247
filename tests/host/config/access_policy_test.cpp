/*
 * Checks who may call which plugin command and which file paths such a call may touch. Permission
 * is decided in two steps: judge_call turns a caller and a command key into a list of grants or a
 * refusal, and FsScope then judges a path against those grants, the global patterns and the user's
 * dialog picks. FsScopeTest builds a real folder tree with links for this, because paths are
 * judged by where they lead on disk. AssetScope applies its own, narrower patterns but shares the
 * same picks.
 */
#include "access_policy.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using kestovar::Caller;
using kestovar::Grant;

// The caller that the capability is meant for. The refused callers below differ from it in label
// or in the last flag.
const Caller main_page{"main", "main", true};

// Gives an empty string for an allowed call, so a wrongly allowed key fails the text comparison
// instead of reading an error that is not there.
std::string refusal_of(const kestovar::Result<std::vector<Grant>>& judgement) {
    return judgement.ok() ? "" : judgement.error();
}

// The totals guard the policy table as a whole: a lost or added entry changes a count even if no
// other test uses that key. There are more grants than keys because one key can hold several, as
// the 8 for "plugin:fs|exists" show.
TEST(AccessPolicy, HoldsTheResolvedCapability) {
    const auto& policy = kestovar::main_capability_policy();
    std::size_t grants = 0;
    for (const auto& [key, list] : policy.allowed) grants += list.size();
    EXPECT_EQ(policy.allowed.size(), 161u);
    EXPECT_EQ(grants, 275u);
    EXPECT_TRUE(policy.denied.empty());
    EXPECT_EQ(policy.allowed.at("plugin:fs|exists").size(), 8u);
    EXPECT_EQ(policy.command_scopes.at(1).allow.size(), 5u);
}

struct KeyCase {
    Caller caller;
    const char* key;
    bool allowed;
};

// GoogleTest finds this by its parameter type and uses it to print a case; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.key << " from " << c.caller.window_label; }

class JudgeCall : public testing::TestWithParam<KeyCase> {};

// A refusal must name the key in its text and carry the not_allowed code, so both are checked.
TEST_P(JudgeCall, GivesTheVerdict) {
    const auto& c = GetParam();
    const auto judgement = kestovar::judge_call(kestovar::main_capability_policy(), c.caller, c.key);
    if (c.allowed) {
        EXPECT_TRUE(judgement.ok()) << c.key;
    } else {
        EXPECT_EQ(refusal_of(judgement), std::string("Command ") + c.key + " not allowed by ACL");
        EXPECT_EQ(judgement.code(), kestovar::AccessError::not_allowed) << c.key;
    }
}

// Keys must match in full: "plugin:fs|exist" is refused although "plugin:fs|exists" is allowed,
// and the bare "plugin:" is refused too. The last three cases use allowed keys with a wrong
// caller: another label, the right labels with the flag off, and "mainx", which merely starts with
// "main".
INSTANTIATE_TEST_SUITE_P(
    Keys, JudgeCall,
    testing::Values(KeyCase{main_page, "plugin:os|locale", true}, KeyCase{main_page, "plugin:os|hostname", false},
                    KeyCase{main_page, "plugin:fs|exists", true}, KeyCase{main_page, "plugin:fs|write_file", true},
                    KeyCase{main_page, "plugin:store|get", true}, KeyCase{main_page, "plugin:fs|scope-app-index", true},
                    KeyCase{main_page, "plugin:window|set_title", false}, KeyCase{main_page, "plugin:image|new", false},
                    KeyCase{main_page, "plugin:window|set_title_bar_style", false},
                    KeyCase{main_page, "plugin:fs|exist", false}, KeyCase{main_page, "plugin:", false},
                    KeyCase{Caller{"other", "other", true}, "plugin:os|locale", false},
                    KeyCase{Caller{"main", "main", false}, "plugin:os|locale", false},
                    KeyCase{Caller{"mainx", "", true}, "plugin:fs|exists", false}));

// A command without the "plugin:" prefix passes even for an empty caller. Its grant list is empty,
// so success here does not mean that any scope was granted.
TEST(AccessPolicy, HostCommandsAreNotJudged) {
    const auto judgement = kestovar::judge_call(kestovar::main_capability_policy(), Caller{}, "get_session_uuid");
    ASSERT_TRUE(judgement.ok());
    EXPECT_TRUE(judgement.value().empty());
}

TEST(AccessPolicy, ScopeOneGoesWithOneGrantOfTheWriteKeys) {
    const auto judgement = kestovar::judge_call(kestovar::main_capability_policy(), main_page, "plugin:fs|write_file");
    const auto& grants = judgement.value();
    EXPECT_EQ(grants.size(), 5u);
    // Just one of the five grants points to scope 1; the path tests below check that this extra
    // scope does not widen what write_file may reach.
    EXPECT_EQ(std::count_if(grants.begin(), grants.end(), [](const Grant& g) { return g.scope == 1u; }), 1);
}

class FsScopeTest : public testing::Test {
protected:
    void SetUp() override {
        // The first two folders are the same path here. The "-x" folder made below is a sibling
        // that shares the name as a prefix, which would expose a comparison of plain text without
        // regard to path separators.
        folders = {root / "share/KestovarByVeltrane", root / "share/KestovarByVeltrane", root / "Downloads"};
        for (const auto& dir : {folders.app_data / "Projects/p1", folders.download, root / "share/KestovarByVeltrane-x",
                                root / "elsewhere/picked/deep"})
            fs::create_directories(dir);
        std::ofstream(root / "elsewhere/secret.txt") << "x";
        // The link sits inside the data folder but leads to "elsewhere", so its text looks allowed
        // while its target is not.
        fs::create_directory_symlink(root / "elsewhere", folders.app_data / "link");
    }

    // Runs both steps, as a real call would. The key must be one that main_page holds, since the
    // grants are read without checking the verdict, and the test must have built the scope first.
    bool allowed(const char* key, const fs::path& path) {
        const auto judgement = kestovar::judge_call(kestovar::main_capability_policy(), main_page, key);
        return scope->allows(path, judgement.value());
    }

    kestovar::testing::TempFolder temp_folder;
    // Depends on temp_folder being declared above it, because members are initialised in
    // declaration order.
    const fs::path root = temp_folder.path();
    kestovar::ScopeFolders folders;
    // Declared before the scope that is built on it, so it is destroyed after that scope.
    kestovar::RuntimeScope picked;
    // Left empty by SetUp; each test that asks allowed() builds it, which lets a test change the
    // folders first.
    std::unique_ptr<kestovar::FsScope> scope;
};

TEST_F(FsScopeTest, PathsInsideAndOutsideTheScope) {
    scope = std::make_unique<kestovar::FsScope>(kestovar::main_capability_policy(), folders, picked);
    // Dots and repeated slashes are resolved before matching. "Projects/../settings.json" stays
    // inside the data folder and passes, while "../KestovarByVeltrane-x/file" ends in the sibling
    // and fails. Most of these files do not exist, so a path need not exist to be judged.
    const std::vector<std::pair<fs::path, bool>> cases = {
        {folders.app_data, true},
        {folders.app_data / "settings.json", true},
        {folders.app_data / "Projects/p1/out/Content/x.json", true},
        {folders.download / "pack.zip", true},
        {folders.download, true},
        {folders.app_data / "Projects/../settings.json", true},
        {folders.app_data / "../KestovarByVeltrane-x/file", false},
        {root / "share/KestovarByVeltrane-x/file", false},
        {folders.app_data / "link/secret.txt", false},  // a link that leaves the scope
        {root / "elsewhere/secret.txt", false},
        {"/etc/passwd", false},
        {folders.app_data.string() + "//Projects///p1", true},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(allowed("plugin:fs|read_file", path), expected) << path;
        // Scope 1 of the write keys allows nothing beyond the global scope.
        EXPECT_EQ(allowed("plugin:fs|write_file", path), allowed("plugin:fs|write_text_file", path)) << path;
    }
}

TEST_F(FsScopeTest, DialogPicksJoinTheScope) {
    scope = std::make_unique<kestovar::FsScope>(kestovar::main_capability_policy(), folders, picked);
    const fs::path folder = root / "elsewhere/picked";
    EXPECT_FALSE(allowed("plugin:fs|read_file", root / "elsewhere/secret.txt"));
    // Added after the scope was built and still seen by it, so the scope has to consult the live
    // picks and not a snapshot.
    picked.add_file(root / "elsewhere/secret.txt");
    EXPECT_TRUE(allowed("plugin:fs|read_file", root / "elsewhere/secret.txt"));

    // With false the pick covers the folder and its direct entries: "a.txt" passes, "deep/b.txt"
    // does not. Picking the same folder again with true widens it to all depths.
    picked.add_folder(folder, false);
    EXPECT_TRUE(allowed("plugin:fs|read_dir", folder));
    EXPECT_TRUE(allowed("plugin:fs|read_file", folder / "a.txt"));
    EXPECT_FALSE(allowed("plugin:fs|read_file", folder / "deep/b.txt"));
    picked.add_folder(folder, true);
    EXPECT_TRUE(allowed("plugin:fs|read_file", folder / "deep/b.txt"));
    // Even a recursive pick ends at its folder: this path resolves to elsewhere/other.txt.
    EXPECT_FALSE(allowed("plugin:fs|read_file", folder / "../other.txt"));
}

// A variable must match as a whole name, so "$APPDATAX" is not "$APPDATA" with an X after it, and
// a URL pattern matches no path. One star stays within a level, taking "x" but not "x/y"; two
// stars cross levels.
TEST_F(FsScopeTest, PatternsOfOtherFormsMatchNothing) {
    EXPECT_FALSE(kestovar::pattern_matches("file:///**", "/etc/passwd", folders));
    EXPECT_FALSE(kestovar::pattern_matches("$APPDATAX/**", folders.app_data / "x", folders));
    EXPECT_TRUE(kestovar::pattern_matches("$APPDATA/*", folders.app_data / "x", folders));
    EXPECT_FALSE(kestovar::pattern_matches("$APPDATA/*", folders.app_data / "x/y", folders));
    EXPECT_TRUE(kestovar::pattern_matches("$APPDATA/**", folders.app_data / "x/y", folders));
}

TEST_F(FsScopeTest, AssetScopeServesTheApplicationDataFolderOnly) {
    kestovar::AssetScope assets(kestovar::asset_scope_patterns(), folders, picked);
    EXPECT_TRUE(assets.allows(folders.app_data / "Assets/defaultPartnerArt.jpg"));
    EXPECT_TRUE(assets.allows(folders.app_data / "Projects/p1/out/key.jpg"));
    // The download folder is open to the file commands but not to assets, so the two scopes must
    // not be merged.
    EXPECT_FALSE(assets.allows(folders.download / "pic.png"));
    EXPECT_FALSE(assets.allows(folders.app_data / "link/secret.txt"));
    picked.add_file(root / "elsewhere/secret.txt");
    EXPECT_TRUE(assets.allows(root / "elsewhere/secret.txt"));
}

// The user's folder names are text, not patterns: "[" once locked the program out of its own
// settings, and "*" or "?" widened the scope to the folder's neighbours.
TEST_F(FsScopeTest, WildcardsInTheFolderNamesAreMatchedAsTheyStand) {
    struct Case {
        std::string home;       // the folder that holds the data folder
        std::string neighbour;  // a folder the name would match as a pattern
    };
    for (const Case& c :
         std::vector<Case>{{"data[1]", "data1"}, {"st*r", "stXYr"}, {"wh?t", "whot"}, {"[!a]x", "bx"}}) {
        // For "data[1]" the data folder is root/data[1]/KestovarByVeltrane. Read as a pattern,
        // that name would miss itself and match root/data1 instead, so the checks require the
        // first to pass and the second to fail.
        folders = {root / c.home / "KestovarByVeltrane", root / c.home / "KestovarByVeltrane", root / (c.home + "-dl")};
        fs::create_directories(folders.app_data);
        scope = std::make_unique<kestovar::FsScope>(kestovar::main_capability_policy(), folders, picked);
        EXPECT_TRUE(allowed("plugin:fs|read_file", folders.app_data)) << c.home;
        EXPECT_TRUE(allowed("plugin:fs|write_file", folders.app_data / "settings.json")) << c.home;
        EXPECT_TRUE(allowed("plugin:fs|read_file", folders.download / "pack.zip")) << c.home;
        EXPECT_FALSE(allowed("plugin:fs|read_file", root / c.neighbour / "KestovarByVeltrane" / "settings.json"))
            << c.home;
        EXPECT_FALSE(allowed("plugin:fs|read_file", root / (c.neighbour + "-dl") / "pack.zip")) << c.home;
        kestovar::AssetScope assets(kestovar::asset_scope_patterns(), folders, picked);
        EXPECT_TRUE(assets.allows(folders.app_data / "Assets" / "defaultPartnerArt.jpg")) << c.home;
    }
}

TEST_F(FsScopeTest, ALinkIsJudgedByWhereItPointsAlsoWhenNothingIsThere) {
    scope = std::make_unique<kestovar::FsScope>(kestovar::main_capability_policy(), folders, picked);
    // The target does not exist, but a write through the link would create it outside the scope.
    // The link must therefore be followed even when nothing is at its end.
    fs::create_symlink(root / "elsewhere/not-yet.txt", folders.app_data / "dangling");
    // A relative target counts from the folder that holds the link, so this one leads to
    // Projects/p1/later.json in the data folder and is allowed.
    fs::create_symlink("Projects/p1/later.json", folders.app_data / "inside");
    // A link to itself has no final target. The check must come to an end and refuse it, also for
    // a path below it.
    fs::create_symlink(folders.app_data / "loop", folders.app_data / "loop");
    EXPECT_FALSE(allowed("plugin:fs|write_file", folders.app_data / "dangling"));
    // The expected path starts from the canonical root, because the temporary folder may itself be
    // reached through a link.
    EXPECT_EQ(kestovar::resolved_for_check(folders.app_data / "dangling"),
              fs::canonical(root) / "elsewhere/not-yet.txt");
    EXPECT_TRUE(allowed("plugin:fs|write_file", folders.app_data / "inside"));
    EXPECT_FALSE(allowed("plugin:fs|write_file", folders.app_data / "loop"));
    EXPECT_FALSE(allowed("plugin:fs|write_file", folders.app_data / "loop/x"));
}

// The first argument counts only when it is an absolute path. Null, empty and relative values all
// fall back to .local/share under the home folder.
TEST(AppDataFolder, FollowsXdgDataHome) {
    EXPECT_EQ(kestovar::linux_app_data_folder("/x/data", "/home/u", "Id"), fs::path("/x/data/Id"));
    EXPECT_EQ(kestovar::linux_app_data_folder(nullptr, "/home/u", "Id"), fs::path("/home/u/.local/share/Id"));
    EXPECT_EQ(kestovar::linux_app_data_folder("relative", "/home/u", "Id"), fs::path("/home/u/.local/share/Id"));
    EXPECT_EQ(kestovar::linux_app_data_folder("", "/home/u", "Id"), fs::path("/home/u/.local/share/Id"));
}

}  // namespace
