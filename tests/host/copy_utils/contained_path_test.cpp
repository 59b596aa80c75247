/*
 * Checks that names taken from archives or folders resolve to paths below a chosen root, and that
 * files are then created there without following links. contain() works on the text of the name
 * and returns nothing when it would leave the root; create_folders() and FolderCache later act on
 * the resolved path and deal with what is really on disk. Both stages are needed, because a name
 * can look harmless and still pass through a link.
 */
#include "contained_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "temp_tree.h"

using namespace kestovar::app::copy_utils;

TEST(ContainedPath, HostileArchiveNamesAreRefused) {
    const ContainedPath root{.root = "/target"};
    // With both separators active, a backslash climbs like a slash, and drive prefixes are refused
    // along with absolute names. "a/../../x" goes one level down and two up, so it ends above the
    // root.
    for (const char* name : {"../x", "a/../../x", "/abs", "\\abs", "C:\\x", "c:x", "..\\x", "a\\..\\..\\x", ".."}) {
        EXPECT_FALSE(contain(root, name, Separators::slash_and_backslash)) << name;
    }
}

TEST(ContainedPath, NamesThatStayInsideResolve) {
    const ContainedPath root{.root = "/target"};
    struct Case {
        const char* name;
        const char* expected;
    };
    // ".." is allowed as long as it stays inside: "a/../b" enters and leaves "a". Single dots,
    // doubled slashes and a trailing slash disappear, and an empty name means the root itself.
    for (const auto& [name, expected] :
         {Case{"a/b.txt", "/target/a/b.txt"}, Case{"a/../b", "/target/b"}, Case{"./a//b/", "/target/a/b"},
          Case{"a\\b.txt", "/target/a/b.txt"}, Case{"", "/target"}}) {
        const auto path = contain(root, name, Separators::slash_and_backslash);
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(path->full(), expected) << name;
    }
}

TEST(ContainedPath, TheLengthOfTheFullPathIsCountedWithoutBuildingIt) {
    // The roots differ in whether a separator has to be added before the name, and the empty name
    // adds none, which is where a computed length could be off by one.
    for (const char* root : {"", "/", "/target", "/target/", "relative"}) {
        for (const char* name : {"", "a", "a/bc", "a/b/c.txt"}) {
            const auto path = contain(ContainedPath{.root = root}, name, Separators::slash_only);
            ASSERT_TRUE(path) << root << " " << name;
            EXPECT_EQ(path->full_length(), path->full().native().size()) << root << " " << name;
        }
    }
}

TEST(ContainedPath, FolderNamesKeepBackslashesAndColons) {
    const ContainedPath root{.root = "/target"};
    // With slash_only a backslash and a colon are ordinary characters, so "C:\x" is a single file
    // name. Climbing with ".." is still refused.
    const auto path = contain(root, "C:\\x", Separators::slash_only);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->full(), "/target/C:\\x");
    EXPECT_FALSE(contain(root, "behavior_packs/../../x", Separators::slash_only));
}

class ContainedWriting : public TempTree {};

TEST_F(ContainedWriting, ALinkInsideTheRootIsNotFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    fs::create_directories(root_ / "target");
    fs::create_directory_symlink(outside, root_ / "target" / "link");

    // The name passes contain() although "link" is a symbolic link, so the refusal has to come
    // from the calls that touch the disk.
    const auto path = contain({.root = root_ / "target"}, "link/x.txt", Separators::slash_only);
    ASSERT_TRUE(path);
    const auto through_folder = create_folders(path->parent());
    ASSERT_FALSE(through_folder.ok());
    EXPECT_EQ(through_folder.code(), std::errc::not_a_directory);  // a link is no folder to walk through
    FolderCache folders;
    const auto through_link = folders.create_file(*path);
    EXPECT_LT(through_link.fd, 0);
    // Tells a failure in the folders above the file from a failure to open the file itself.
    EXPECT_TRUE(through_link.parent_error);
    EXPECT_TRUE(fs::is_empty(outside));

    // The link's target does not exist yet. Opening through the link with creation allowed would
    // make that file outside the root, which the last check looks for.
    fs::create_symlink(outside / "file.txt", root_ / "target" / "file-link");
    const auto file = contain({.root = root_ / "target"}, "file-link", Separators::slash_only);
    EXPECT_LT(folders.create_file(*file).fd, 0);
    EXPECT_FALSE(fs::exists(outside / "file.txt"));
}

TEST_F(ContainedWriting, CreatesMissingFoldersAndEmptiesAnExistingFile) {
    const auto path = contain({.root = root_ / "new"}, "a/b/c.txt", Separators::slash_only);
    FolderCache folders;
    auto created = folders.create_file(*path);
    ASSERT_GE(created.fd, 0) << created.error.message();
    close(created.fd);
    EXPECT_TRUE(fs::is_regular_file(path->full()));

    // The old text is longer than the new one, so a file that was not emptied would read "new
    // content" after the write.
    write_file(path->full(), "old content");
    created = folders.create_file(*path);
    ASSERT_GE(created.fd, 0) << created.error.message();
    ASSERT_EQ(write(created.fd, "new", 3), 3);
    close(created.fd);
    EXPECT_EQ(read_file(path->full()), "new");
    EXPECT_TRUE(create_folders(contain({.root = root_ / "other"}, "x/y", Separators::slash_only).value()).ok());
    EXPECT_TRUE(fs::is_directory(root_ / "other/x/y"));
}

TEST_F(ContainedWriting, TheFolderCacheWritesEachFileInItsOwnFolder) {
    FolderCache folders;
    // An ASSERT leaves only this lambda, not the test. The caller owns the returned descriptor and
    // closes it after each write.
    const auto create = [&](const char* name) {
        const auto path = contain({.root = root_ / "t"}, name, Separators::slash_only);
        const auto created = folders.create_file(*path);
        ASSERT_GE(created.fd, 0) << name << ": " << created.error.message();
        ASSERT_EQ(write(created.fd, name, strlen(name)), static_cast<ssize_t>(strlen(name)));
        close(created.fd);
    };
    create("a/b/1.txt");
    create("a/b/2.txt");
    create("a/c/3.txt");
    create("top.txt");
    // Returns to "a/b" after two other folders were used, so a cache that kept writing to the last
    // folder would put the file in the wrong place.
    create("a/b/4.txt");
    // A cached folder that someone removed meanwhile is made again.
    fs::remove_all(root_ / "t/a/b");
    create("a/b/5.txt");
    // A false error code means success. Removing the only file in "a/c" leaves the folder, as the
    // listing below shows.
    EXPECT_FALSE(folders.remove_file(*contain({.root = root_ / "t"}, "a/c/3.txt", Separators::slash_only)));
    EXPECT_EQ(listing(root_ / "t"), (std::set<std::string>{"a/", "a/b/", "a/b/5.txt", "a/c/", "top.txt"}));
    EXPECT_EQ(read_file(root_ / "t/a/b/5.txt"), "a/b/5.txt");
}
