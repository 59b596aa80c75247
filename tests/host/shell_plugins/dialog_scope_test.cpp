/*
 * Records picks with allow_picked_paths, then asks the fs plugin's read_file, the shell's asset
 * scope and file_scope_allows whether a path is open. SetUp writes the files first, so a refused
 * read comes from the scope and not from a missing file. The last test stands apart and checks the
 * glob patterns made from extensions.
 */
#include "dialog_plugin.h"
#include "fs_plugin.h"
#include "plugin_harness.h"
#include "shell_state.h"

namespace kestovar::shell::testing {
namespace {

namespace fs = std::filesystem;

class PickedPathsTest : public PluginHarness {
protected:
    const Plugin fs_plugin = make_fs_plugin();

    bool readable(const fs::path& path) { return run(fs_plugin, "read_file", {{"path", path.string()}}).ok; }
    bool loadable(const fs::path& path) { return state_of(shell()).asset_scope.allows(path); }
    // The host's own commands (copy, extraction, packaging) read the same record of picks.
    bool commandable(const fs::path& path) { return file_scope_allows(shell(), path.string()); }

    void SetUp() override {
        write(outside() / "import" / "manifest.json", "{}");
        write(outside() / "import" / "textures" / "skin.png", "png");
        write(outside() / "other.png", "png");
    }
};

TEST_F(PickedPathsTest, APickedFileOpensThatFileAlone) {
    EXPECT_FALSE(readable(outside() / "other.png"));
    EXPECT_FALSE(commandable(outside() / "other.png"));
    allow_picked_paths(shell(), {outside() / "other.png"}, false, false);
    EXPECT_TRUE(readable(outside() / "other.png"));
    EXPECT_TRUE(loadable(outside() / "other.png"));
    EXPECT_TRUE(commandable(outside() / "other.png"));
    EXPECT_FALSE(readable(outside() / "import" / "manifest.json"));
    EXPECT_FALSE(loadable(outside() / "import" / "manifest.json"));
    EXPECT_FALSE(commandable(outside() / "import" / "manifest.json"));
    EXPECT_FALSE(commandable(outside()));
}

TEST_F(PickedPathsTest, APickedFolderOpensItsEntriesAndWithRecursiveEverythingBelow) {
    allow_picked_paths(shell(), {outside() / "import"}, true, false);
    EXPECT_TRUE(readable(outside() / "import" / "manifest.json"));
    EXPECT_FALSE(readable(outside() / "import" / "textures" / "skin.png"));
    EXPECT_FALSE(loadable(outside() / "import" / "textures" / "skin.png"));

    // The same folder picked again with the last argument true widens the access: skin.png was
    // refused above and opens now.
    allow_picked_paths(shell(), {outside() / "import"}, true, true);
    EXPECT_TRUE(readable(outside() / "import" / "textures" / "skin.png"));
    EXPECT_TRUE(loadable(outside() / "import" / "textures" / "skin.png"));
    EXPECT_TRUE(commandable(outside() / "import"));
    EXPECT_FALSE(readable(outside() / "other.png"));
    // The path begins with the picked folder, but `..` leads out of it to other.png, so comparing
    // beginnings alone would let it through.
    EXPECT_FALSE(commandable(outside() / "import" / ".." / "other.png"));
}

// Letters become a bracket with both cases, 7 has no case and stays as it is, and `*` gets no `*.`
// in front, which would shut out names without a dot.
TEST(DialogFilters, ExtensionsMatchAnyLetterCase) {
    EXPECT_EQ(extension_pattern("png"), "*.[pP][nN][gG]");
    EXPECT_EQ(extension_pattern("mcworld"), "*.[mM][cC][wW][oO][rR][lL][dD]");
    EXPECT_EQ(extension_pattern("7z"), "*.7[zZ]");
    EXPECT_EQ(extension_pattern("*"), "*");
}

}  // namespace
}  // namespace kestovar::shell::testing
