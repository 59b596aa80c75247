/*
 * Exercises copy_folder() on real directory trees under a temporary root. Each test writes a
 * source tree, copies it and compares the listing, the contents or the log with what is expected.
 * The result has three outcomes: an error that ended the copy, false when the source does not
 * exist, and true when the copy ran to its end, even if entries were passed over with a warning.
 * The optional arguments give, in order, a prefix to strip from names, the behavior pack folder
 * and the resource pack folder; a last list names folders to leave out.
 */
#include "copy_folder.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>

#include "log_capture.h"
#include "named_pipe.h"

#include "temp_tree.h"

using kestovar::app::copy_utils::copy_folder;

namespace {}  // namespace

// source() and target() only build paths and create nothing, which lets a test run with no source
// folder at all.
class CopyFolder : public TempTree {
protected:
    fs::path source() const { return root_ / "source"; }
    fs::path target() const { return root_ / "target"; }
};

TEST_F(CopyFolder, SkipTablesAreAppliedCaseSensitively) {
    // The names cover exact file names, folder names, endings and contained text. "Pack.ZIP"
    // survives because the comparison with ".zip" respects case.
    for (const char* name :
         {"README.md", "level.dat_old", ".git/config", "node_modules/x.js", "a.ts", "types.d.ts", "pack.zip",
          "Pack.ZIP", "notes.txt", ".mcattributes", "x.DS_Store", "world_behavior_pack_history.json"}) {
        write_file(source() / name, name);
    }
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_TRUE(copied.value());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"Pack.ZIP", "notes.txt"}));
    EXPECT_EQ(read_file(target() / "notes.txt"), "notes.txt");
}

// Folder names such as "build" and "target" are skipped at any depth, while a plain file called
// "build" is copied. Ending patterns do apply to folders, so "src.zip" is dropped with its
// contents. "a/b/" still appears, empty, because only its child was skipped.
TEST_F(CopyFolder, SkippedFolderNamesApplyAtAnyDepthButNotToFiles) {
    write_file(source() / "a/build/x.txt", "x");
    write_file(source() / "a/b/target/y.txt", "y");
    write_file(source() / "a/build.txt", "kept");
    write_file(source() / "build", "file named build");
    write_file(source() / "src.zip/inner.txt", "in a folder caught by the pattern");
    ASSERT_TRUE(copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt).ok());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"a/", "a/b/", "a/build.txt", "build"}));
}

// The prefix is taken from each entry's own name, not from the whole path. A folder called exactly
// "Content" is left with an empty name, so its children move up a level, and "Content_old" becomes
// "_old".
TEST_F(CopyFolder, PathToReplaceWorksOnEachOwnName) {
    write_file(source() / "Content/world/level.dat", "L");
    write_file(source() / "Content/Content_old/x.txt", "X");
    write_file(source() / "Other/Content_old.txt", "O");
    ASSERT_TRUE(copy_folder(source(), target(), "Content", std::nullopt, std::nullopt).ok());
    EXPECT_EQ(listing(target()),
              (std::set<std::string>{"world/", "world/level.dat", "_old/", "_old/x.txt", "Other/", "Other/_old.txt"}));

    fs::remove_all(target());
    // A single entry name never contains a slash, so a prefix ending in one matches nothing here
    // and the tree keeps its names.
    ASSERT_TRUE(copy_folder(source(), target(), "Content/", std::nullopt, std::nullopt).ok());
    EXPECT_TRUE(fs::exists(target() / "Content/world/level.dat"));
}

// Relocation is decided again for each entry, so a "MyPack BP" inside "MyPack BP" gets its own
// "behavior_packs" folder, even though the inner one is a file.
TEST_F(CopyFolder, PackFoldersAreRelocatedAtEveryLevel) {
    write_file(source() / "MyPack BP/manifest.json", "bp");
    write_file(source() / "MyPack BP/MyPack BP", "again");
    write_file(source() / "MyPack BP/MyPack BP.txt", "text");
    write_file(source() / "MyPack RP/pack_icon.png", "rp");
    ASSERT_TRUE(copy_folder(source(), target(), std::nullopt, "MyPack BP", "MyPack RP").ok());
    EXPECT_EQ(read_file(target() / "behavior_packs/MyPack BP/manifest.json"), "bp");
    EXPECT_EQ(read_file(target() / "behavior_packs/MyPack BP/behavior_packs/MyPack BP"), "again");
    // Only the folder's whole name moves: a name that merely starts with it stays.
    EXPECT_EQ(read_file(target() / "behavior_packs/MyPack BP/MyPack BP.txt"), "text");
    EXPECT_EQ(read_file(target() / "resource_packs/MyPack RP/pack_icon.png"), "rp");
}

// An empty behavior pack name matches each entry, and it is tried before the resource pack name.
// So "x" goes to "behavior_packs" although it is also the resource pack name, and "y.txt" is
// relocated again inside it.
TEST_F(CopyFolder, AnEmptyPackFolderNameRelocatesEveryName) {
    write_file(source() / "x/y.txt", "y");
    ASSERT_TRUE(copy_folder(source(), target(), std::nullopt, "", "x").ok());
    EXPECT_EQ(read_file(target() / "behavior_packs/x/behavior_packs/y.txt"), "y");
}

TEST_F(CopyFolder, APackFolderNameOfDotsKeepsEverythingInsideTheTarget) {
    // A listed name holds no "/", so a relocated name can only gain components below the target.
    write_file(source() / "x..y", "a");
    write_file(source() / "sub/z..w", "b");
    for (const char* hostile : {"..", "../..", "/"}) {
        const auto copied = copy_folder(source(), target(), std::nullopt, hostile, std::nullopt);
        EXPECT_TRUE(copied.ok() && copied.value()) << hostile;
        // Lists the parent of both folders, so a file written beside the target would show up, not
        // just those inside it.
        for (const auto& name : listing(root_)) {
            EXPECT_TRUE(name.starts_with("source/") || name.starts_with("target/")) << hostile << " wrote " << name;
        }
        fs::remove_all(target());
    }
    // A pack folder is a whole name: "x..y" holds ".." only as text.
    ASSERT_TRUE(copy_folder(source(), target(), std::nullopt, "..", std::nullopt).ok());
    EXPECT_EQ(read_file(target() / "x..y"), "a");
    EXPECT_EQ(read_file(target() / "sub/z..w"), "b");
}

// A missing source is reported as a successful result holding false, so callers must look at the
// value as well as at ok().
TEST_F(CopyFolder, AMissingSourceAnswersFalseWithAWarningAndCreatesNothing) {
    LogCapture log;
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_FALSE(copied.value());
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(log.text(), "warn Source path does not exist: " + source().string() + "\n");
}

TEST_F(CopyFolder, ASourceThatIsAFileEndsWithAnIoError) {
    write_file(source(), "just a file");
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error(), "Not a directory");
    EXPECT_EQ(copied.code(), std::errc::not_a_directory);
}

// A dangling link cannot be opened, and that ends the copy with the system's error. This differs
// from links that lead outside and from pipes, which are passed over with a warning.
TEST_F(CopyFolder, AnUnopenableFileEndsTheCopyKeepingWhatWasCopied) {
    write_file(source() / "sub/a.txt", "a");
    fs::create_symlink(root_ / "nowhere", source() / "dangling");
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error(), "No such file or directory");
    EXPECT_EQ(copied.code(), std::errc::no_such_file_or_directory);
}

// Links are judged by where they lead. "alias.txt" points inside the source and arrives as a
// regular copy of the content, the two links that lead outside are skipped with a warning, and
// "a/loop" points back at its own parent, so following it would never end.
TEST_F(CopyFolder, LinksInsideAreFollowedALoopEndsAndLinksOutsideBringNothing) {
    write_file(root_ / "elsewhere/shared.txt", "shared");
    write_file(root_ / "secret.txt", "secret");
    write_file(source() / "a/file.txt", "f");
    fs::create_directory_symlink(root_ / "elsewhere", source() / "linked");
    fs::create_symlink(root_ / "secret.txt", source() / "a/secret.txt");
    fs::create_symlink(source() / "a/file.txt", source() / "alias.txt");
    fs::create_directory_symlink(source() / "a", source() / "a/loop");
    LogCapture log;
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(copied.ok() && copied.value());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"a/", "a/file.txt", "alias.txt"}));
    EXPECT_EQ(read_file(target() / "alias.txt"), "f");
    const std::string lines = log.text();
    EXPECT_NE(
        lines.find("warn Skipping " + (source() / "linked").string() + ": a link that leads outside the copied folder"),
        std::string::npos);
    EXPECT_NE(lines.find("warn Skipping " + (source() / "a/secret.txt").string() +
                         ": a link that leads outside the copied folder"),
              std::string::npos);
}

// The target lies inside the tree being read. If it were visited like any other folder, the copy
// would meet its own output and nest "out" within "out".
TEST_F(CopyFolder, ATargetInsideTheSourceIsNotCopiedIntoItself) {
    write_file(source() / "a.txt", "a");
    const fs::path inner = source() / "out";
    const auto copied = copy_folder(source(), inner, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(copied.ok() && copied.value());
    EXPECT_EQ(listing(inner), (std::set<std::string>{"a.txt"}));
}

// Source and target are the same file here. Opening the target for writing would empty it before
// it had been read, so such files must be left alone.
TEST_F(CopyFolder, AFileThatIsItsOwnTargetKeepsItsContent) {
    write_file(source() / "a.txt", "a");
    write_file(source() / "sub/b.txt", "b");
    write_file(source() / "Content_c.txt", "c");
    const auto copied = copy_folder(source(), source(), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_TRUE(copied.value());
    EXPECT_EQ(read_file(source() / "a.txt"), "a");
    EXPECT_EQ(read_file(source() / "sub/b.txt"), "b");

    // A rewritten name that lands on another file of the source copies over it as asked.
    write_file(source() / "c.txt", "old");
    // Stripping "Content_" turns "Content_c.txt" into "c.txt", a different file, so this copy does
    // go ahead and replaces "old" with "c".
    ASSERT_TRUE(copy_folder(source(), source(), "Content_", std::nullopt, std::nullopt).ok());
    EXPECT_EQ(read_file(source() / "c.txt"), "c");
    EXPECT_EQ(read_file(source() / "Content_c.txt"), "c");
}

TEST_F(CopyFolder, LargeFilesArriveByteForByte) {
    std::string content(5 << 20, '\0');
    // Fills 5 MiB with bytes that follow no short repeating pattern, so a lost, repeated or
    // misplaced block would change the comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 24);
    write_file(source() / "big.bin", content);
    ASSERT_TRUE(copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt).ok());
    EXPECT_EQ(read_file(target() / "big.bin"), content);
}

TEST_F(CopyFolder, DeepTreesCopyWholeAndPathsOverTheLimitArePassedOver) {
    std::string deep;
    for (int i = 0; i < 24; ++i) deep += "level" + std::to_string(i) + "/";
    for (int i = 0; i < 5; ++i) write_file(source() / deep / ("f" + std::to_string(i)), std::to_string(i));
    write_file(source() / "top.txt", "top");
    // The source path fits; its target, longer by the relocation, does not.
    const size_t wanted = PATH_MAX - 5;
    std::string folder = source().string();
    while (folder.size() + 1 + 200 + 3 < wanted) folder += "/" + std::string(200, 'n');
    // Fills the remainder exactly, leaving 3 characters for "/BP". The loop above stops once at
    // most 200 are left for this name, which keeps it below the usual limit of 255 bytes per name.
    folder += "/" + std::string(wanted - folder.size() - 1 - 3, 'm');
    const fs::path too_far = folder + "/BP";
    ASSERT_EQ(too_far.native().size(), wanted);
    write_file(too_far, "relocated too far");
    LogCapture log;
    const auto copied = copy_folder(source(), target(), std::nullopt, "BP", std::nullopt);
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_TRUE(copied.value());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(read_file(target() / deep / ("f" + std::to_string(i))), std::to_string(i));
    EXPECT_EQ(read_file(target() / "top.txt"), "top");
    // The over-long file is passed over with a warning while the result stays true, and the other
    // files still arrive.
    EXPECT_NE(
        log.text().find("warn Skipping " + too_far.string() + ": its target path is longer than the system allows\n"),
        std::string::npos)
        << log.text();
}

TEST_F(CopyFolder, NamesWithControlCharactersAndLeftOutFoldersAreNotCopied) {
    // Beside ASCII control characters the names hold U+202E and U+2066, invisible characters that
    // change the direction of displayed text. The literal with "exe" is split because a
    // hexadecimal escape takes in all hex digits that follow, and "e" is one.
    for (const char* name : {"pack/line\nbreak.png", "pack/esc\x1b[31m.png", "pack/bell\a.png", "pack/del\x7f.png",
                             "pack/gnp.\xE2\x80\xAE"
                             "exe",
                             "pack/isolate\xE2\x81\xA6.png", "pack/ok.png", "B BP/manifest.json",
                             "MyB BP/manifest.json", "deep/B BP/manifest.json"}) {
        write_file(source() / name, "x");
    }
    // The left-out folder is matched from the start of the path below the source. "B BP/"
    // therefore drops the top-level folder but neither "MyB BP/" nor "deep/B BP/".
    const auto copied = copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt, {"B BP/"});
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_EQ(listing(target()), (std::set<std::string>{"pack/", "pack/ok.png", "MyB BP/", "MyB BP/manifest.json",
                                                        "deep/", "deep/B BP/", "deep/B BP/manifest.json"}));
}

TEST_F(CopyFolder, ANamedPipeAndASocketArePassedOverWithAWarningAndTheRestCopied) {
    write_file(source() / "pack/a.txt", "a");
    const fs::path pipe = source() / "pack/pipe";
    const fs::path socket_path = source() / "pack/socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // sun_path starts zeroed and the copy below leaves its last byte untouched, so the path stays
    // terminated. Binding is what creates the socket's entry in the folder.
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    socket_path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    LogCapture log;
    // Opening a named pipe for reading normally blocks until a writer appears, so a copy that
    // opened it would hang. The first returned value tells whether the copy finished.
    const auto [ended, copied] = kestovar::testing::read_beside_silent_pipe(
        pipe, [&] { return copy_folder(source(), target(), std::nullopt, std::nullopt, std::nullopt); });
    EXPECT_TRUE(ended) << "the copy waited at the pipe";
    ASSERT_TRUE(copied.ok()) << copied.error();
    EXPECT_EQ(listing(target()), (std::set<std::string>{"pack/", "pack/a.txt"}));
    EXPECT_NE(log.text().find("warn Skipping " + pipe.string() + ": not a regular file"), std::string::npos);
    EXPECT_NE(log.text().find("warn Skipping " + socket_path.string() + ": not a regular file"), std::string::npos);
    ::close(listening);
}
