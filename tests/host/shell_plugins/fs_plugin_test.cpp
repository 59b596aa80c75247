/*
 * Runs the commands of the plugin from make_fs_plugin against real folders and checks both the
 * reply and what is left on disk. Commands with JSON arguments go through call; the two write
 * commands go through write_body and write_pieces, which put the path and options in headers and
 * the bytes in the body. A path is joined to its base folder if it has one, then checked against
 * the scope, and only then used, so errors come in two kinds: "forbidden path" from the scope and
 * the system's text with its errno from the disk. The last test builds its PluginCall by hand to
 * see which thread replies.
 */
#include "fs_plugin.h"
#include "named_pipe.h"
#include "plugin_harness.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace kestovar::shell::testing {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

std::string describe(const ipc::Reply& reply) { return reply.ok ? "ok" : "failed: " + reply.error; }

class FsPluginTest : public PluginHarness {
protected:
    const Plugin plugin = make_fs_plugin();

    ipc::Reply call(const std::string& command, json args) { return run(plugin, command, std::move(args)); }

    // write_file and write_text_file as the page sends them: the bytes as the body, path and options in headers.
    ipc::Reply write_body(const std::string& command, const std::string& encoded_path, const std::string& bytes,
                          json options = json::object()) {
        // The bytes travel as a single piece, and the options become JSON text, `{}` when a test
        // gives none.
        return write_pieces(command, encoded_path, ipc::RequestBody{{bytes}}, options.dump());
    }

    // Takes the options as raw text so that a test can send a header that is not valid JSON, and
    // the body ready made so that it can hold several pieces or a file descriptor.
    ipc::Reply write_pieces(const std::string& command, const std::string& encoded_path, ipc::RequestBody body,
                            const std::string& options) {
        ipc::Request request;
        request.body = std::move(body);
        request.headers = {{"path", encoded_path}, {"options", options}};
        return run(plugin, command, std::move(request));
    }
};

TEST_F(FsPluginTest, PathsOutsideTheScopeAreRefusedBeforeTheDiskIsTouched) {
    write(outside() / "secret.txt", "keep");
    // The link lies inside app_data but leads out of it, so a check of the path's text alone would
    // let link-out/secret.txt through.
    fs::create_symlink(outside(), app_data() / "link-out");
    const std::string escaping = (app_data() / ".." / "outside" / "secret.txt").string();
    const std::string through_link = (app_data() / "link-out" / "secret.txt").string();
    const std::string secret = (outside() / "secret.txt").string();
    // A sibling whose name only starts with the application data folder's name.
    const std::string sibling = app_data().string() + "-x/file.txt";
    // `refused` is the path the error has to name: for rename the one of the two that lies
    // outside, and for a relative path the joined one.
    struct Case {
        std::string command;
        json args;
        std::string refused;
    };
    // In the last case baseDir 14 is app_data, so "../outside/secret.txt" joins to exactly the
    // text of `escaping`, and the error names that instead of the path that was sent.
    const std::vector<Case> cases = {
        {"read_file", {{"path", secret}}, secret},
        {"read_file", {{"path", escaping}}, escaping},
        {"read_file", {{"path", through_link}}, through_link},
        {"read_text_file", {{"path", sibling}}, sibling},
        {"exists", {{"path", secret}}, secret},
        {"stat", {{"path", through_link}}, through_link},
        {"read_dir", {{"path", outside().string()}}, outside().string()},
        {"remove", {{"path", secret}}, secret},
        {"remove", {{"path", escaping}}, escaping},
        {"mkdir",
         {{"path", (outside() / "new").string()}, {"options", {{"recursive", true}}}},
         (outside() / "new").string()},
        {"create", {{"path", (outside() / "made.txt").string()}}, (outside() / "made.txt").string()},
        {"rename", {{"oldPath", secret}, {"newPath", (app_data() / "stolen.txt").string()}}, secret},
        {"rename",
         {{"oldPath", (app_data() / "a.txt").string()}, {"newPath", (outside() / "b.txt").string()}},
         (outside() / "b.txt").string()},
        // ".." that stays inside the folder is refused too: the path checked is the path used.
        {"exists",
         {{"path", (app_data() / "Projects" / ".." / "x").string()}},
         (app_data() / "Projects" / ".." / "x").string()},
        // A relative path with a base folder is joined first, then checked.
        {"read_file", {{"path", "../outside/secret.txt"}, {"options", {{"baseDir", 14}}}}, escaping},
    };
    write(app_data() / "a.txt", "a");
    for (const Case& c : cases) {
        const ipc::Reply reply = call(c.command, c.args);
        EXPECT_FALSE(reply.ok) << c.command << " " << c.args.dump();
        // The exact text also shows the order of the checks: several of these paths do not exist,
        // and a command that went to the disk first would answer "No such file or directory" for
        // them.
        EXPECT_EQ(reply.error, "forbidden path: " + c.refused) << c.command << " " << c.args.dump();
    }
    EXPECT_EQ(read(outside() / "secret.txt"), "keep");
    EXPECT_FALSE(fs::exists(outside() / "new"));
    EXPECT_FALSE(fs::exists(outside() / "made.txt"));
    EXPECT_FALSE(fs::exists(app_data() / "stolen.txt"));
    EXPECT_TRUE(fs::exists(app_data() / "a.txt"));
}

TEST_F(FsPluginTest, WritesOutsideTheScopeAreRefusedAndWriteNothing) {
    const fs::path target = outside() / "x.bin";
    for (const std::string command : {"write_file", "write_text_file"}) {
        const ipc::Reply reply = write_body(command, target.string(), "data");
        EXPECT_EQ(reply.error, "forbidden path: " + target.string()) << command;
        // This spelling starts inside app_data and climbs out with `..`, so it has to be refused
        // as the plain outside path is.
        const std::string escaping = (app_data() / ".." / "outside" / "x.bin").string();
        EXPECT_EQ(write_body(command, escaping, "data").error, "forbidden path: " + escaping) << command;
    }
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(FsPluginTest, EveryScopeFolderIsOpenToReadingWritingAndRemoving) {
    for (const fs::path& folder : {app_data(), downloads()}) {
        const fs::path file = folder / "sub folder" / "ü.txt";
        // Without recursive, mkdir makes one level only, so this relies on the scope folder itself
        // being there already.
        ASSERT_TRUE(call("mkdir", {{"path", file.parent_path().string()}}).ok);
        // The path header arrives URI-encoded.
        const std::string encoded = folder.string() + "/sub%20folder/%C3%BC.txt";
        // %20 decodes to the space and %C3%BC to the two UTF-8 bytes of ü, so the header names the
        // same file that the other commands get as plain text in their JSON.
        ASSERT_TRUE(write_body("write_text_file", encoded, "hällo").ok) << folder;
        EXPECT_EQ(read(file), "hällo");
        const ipc::Reply text = call("read_text_file", {{"path", file.string()}});
        ASSERT_TRUE(text.ok) << describe(text);
        EXPECT_EQ(bytes_of(text), "hällo");
        EXPECT_EQ(call("exists", {{"path", file.string()}}).value, true);
        ASSERT_TRUE(call("remove", {{"path", file.string()}}).ok);
        EXPECT_EQ(call("exists", {{"path", file.string()}}).value, false);
    }
}

TEST_F(FsPluginTest, ReadFileAnswersTheRawBytes) {
    // The length is given because the literal starts with a NUL, at which a string built from the
    // pointer alone would end: five control or high bytes, a space and six letters make 12.
    const std::string bytes("\x00\x01\xff\n\r binary", 12);
    write(app_data() / "art.png", bytes);
    const ipc::Reply reply = call("read_file", {{"path", (app_data() / "art.png").string()}});
    ASSERT_TRUE(reply.ok) << describe(reply);
    EXPECT_EQ(bytes_of(reply), bytes);
}

TEST_F(FsPluginTest, MissingFilesAndFoldersFailWithTheSystemsText) {
    const fs::path missing = app_data() / "missing.json";
    EXPECT_EQ(call("read_file", {{"path", missing.string()}}).error,
              "No such file or directory (os error 2): " + missing.string());
    EXPECT_EQ(call("stat", {{"path", missing.string()}}).error,
              "No such file or directory (os error 2): " + missing.string());
    // A folder can be opened for reading, and it is the read that fails with errno 21, so the
    // error still has to carry the path.
    EXPECT_EQ(call("read_file", {{"path", app_data().string()}}).error,
              "Is a directory (os error 21): " + app_data().string());
    // For exists, a missing file is an answer and not a failure.
    EXPECT_EQ(call("exists", {{"path", missing.string()}}).value, false);

    // A named pipe no program writes to would hold the read at its open.
    const fs::path pipe = app_data() / "manifest.json";
    const auto [ended, reply] = kestovar::testing::read_beside_silent_pipe(pipe, [&] {
        return call("read_text_file", {{"path", pipe.string()}});
    });
    EXPECT_TRUE(ended) << "the read waited at the pipe";
    // The pipe is in scope and present, so what is refused is its kind: the command answers EINVAL
    // instead of waiting for a writer.
    EXPECT_EQ(reply.error, "Invalid argument (os error 22): " + pipe.string());
}

TEST_F(FsPluginTest, ArgumentsThatAreMissingOrMistypedAreRejected) {
    EXPECT_EQ(call("exists", json::object()).error,
              "invalid args `path` for command `exists`: command exists missing required key path");
    EXPECT_EQ(call("exists", {{"path", 5}}).error,
              "invalid args `path` for command `exists`: invalid type: integer `5`, expected a string");
    // Without a baseDir nothing says where a relative path starts, so it is refused and not
    // resolved against the working directory.
    EXPECT_EQ(call("exists", {{"path", "relative.txt"}}).error, "path must be absolute: relative.txt");
    EXPECT_EQ(call("exists", {{"path", "x"}, {"options", {{"baseDir", 999}}}}).error,
              "unknown base directory 999 for path: x");
    // No body at all is an error, unlike an empty one, which is a valid write that leaves an empty
    // file.
    ipc::Request no_body;
    no_body.headers = {{"path", (app_data() / "x").string()}};
    EXPECT_EQ(run(plugin, "write_file", no_body).error,
              "invalid args for command `write_file`: the request body must be the file's bytes");
    // An empty path header is treated like one that was not sent.
    EXPECT_EQ(write_body("write_file", "", "x").error,
              "invalid args `path` for command `write_file`: missing the header `path`");
    // The three headers are broken JSON, 200 arrays nested in each other, and a valid array that
    // is not an object; they share one error text.
    for (const std::string& options :
         {std::string("{not json"), std::string(200, '[') + std::string(200, ']'), std::string("[]")})
        EXPECT_EQ(write_pieces("write_file", (app_data() / "x").string(), ipc::RequestBody{{"x"}}, options).error,
                  "invalid args `options` for command `write_file`: the options header must be a JSON object");
    // The write_file calls above with bad options or no body aimed at this path, so its absence
    // shows that they failed before creating the file.
    EXPECT_FALSE(fs::exists(app_data() / "x"));
}

TEST_F(FsPluginTest, BaseDirTakesARelativePathInsideItsFolder) {
    // The two writes show where the numbers lead: 14 puts settings.json in app_data and 7 puts
    // pack.zip in downloads.
    ASSERT_TRUE(write_body("write_file", "settings.json", "{}", {{"baseDir", 14}}).ok);
    EXPECT_EQ(read(app_data() / "settings.json"), "{}");
    ASSERT_TRUE(write_body("write_file", "pack.zip", "zip", {{"baseDir", 7}}).ok);
    EXPECT_EQ(read(downloads() / "pack.zip"), "zip");
    // 15 finds the file written under 14, so both numbers lead to app_data here.
    EXPECT_EQ(call("exists", {{"path", "settings.json"}, {"options", {{"baseDir", 15}}}}).value, true);
    const ipc::Reply text = call("read_text_file", {{"path", "settings.json"}, {"options", {{"baseDir", 14}}}});
    EXPECT_EQ(bytes_of(text), "{}");
    // An absolute path is used as it is, whatever the base folder.
    write(downloads() / "abs.txt", "abs");
    EXPECT_EQ(
        bytes_of(call("read_file", {{"path", (downloads() / "abs.txt").string()}, {"options", {{"baseDir", 14}}}})),
        "abs");
    // rename has one base folder per path.
    ASSERT_TRUE(call("rename", {{"oldPath", "settings.json"},
                                {"newPath", "moved.json"},
                                {"options", {{"oldPathBaseDir", 14}, {"newPathBaseDir", 7}}}})
                    .ok);
    // With 14 for the old path and 7 for the new one, the file moved from app_data to downloads.
    EXPECT_EQ(read(downloads() / "moved.json"), "{}");
}

TEST_F(FsPluginTest, WriteOptionsAppendCreateAndCreateNew) {
    const fs::path file = app_data() / "log.txt";
    const std::string path = file.string();
    ASSERT_TRUE(write_body("write_file", path, "one").ok);
    ASSERT_TRUE(write_body("write_file", path, "+two", {{"append", true}}).ok);
    EXPECT_EQ(read(file), "one+two");
    ASSERT_TRUE(write_body("write_file", path, "new").ok);  // without append the file is replaced
    EXPECT_EQ(read(file), "new");

    // createNew has to fail before the file is emptied; the check that it still holds "new" would
    // catch a truncation that came first.
    EXPECT_EQ(write_body("write_file", path, "clobber", {{"createNew", true}}).error,
              "File exists (os error 17): " + path);
    EXPECT_EQ(read(file), "new");

    const fs::path absent = app_data() / "absent.txt";
    EXPECT_EQ(write_body("write_file", absent.string(), "x", {{"create", false}}).error,
              "No such file or directory (os error 2): " + absent.string());
    EXPECT_FALSE(fs::exists(absent));
    // 0600 has no group or other bits for a usual umask to clear, so the permissions can be
    // compared exactly.
    ASSERT_TRUE(write_body("write_file", absent.string(), "x", {{"createNew", true}, {"mode", 0600}}).ok);
    EXPECT_EQ(fs::status(absent).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(write_body("write_file", path, "").ok);  // an empty body empties the file
    EXPECT_EQ(read(file), "");
    // A write creates the file but not the folders above it.
    EXPECT_EQ(write_body("write_file", (app_data() / "no-folder" / "x").string(), "x").error,
              "No such file or directory (os error 2): " + (app_data() / "no-folder" / "x").string());
}

TEST_F(FsPluginTest, MkdirCreateRemoveAndRename) {
    const fs::path deep = app_data() / "Projects" / "p1" / "out";
    // Projects and p1 are missing too, yet the error names the whole path that was asked for and
    // not the first missing parent.
    EXPECT_EQ(call("mkdir", {{"path", deep.string()}}).error,
              "No such file or directory (os error 2): " + deep.string());
    ASSERT_TRUE(call("mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(call("mkdir", {{"path", deep.string()}, {"options", {{"recursive", true}}}}).ok);  // already there
    EXPECT_EQ(call("mkdir", {{"path", deep.string()}}).error, "File exists (os error 17): " + deep.string());

    const fs::path file = deep / "manifest.json";
    write(file, "old content");
    // create on an existing file empties it, so the 11 bytes of "old content" become 0.
    const ipc::Reply created = call("create", {{"path", file.string()}});
    ASSERT_TRUE(created.ok) << describe(created);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);

    const fs::path project = app_data() / "Projects" / "p1";
    // Without recursive, a folder that holds anything stays whole: the call fails with errno 39
    // and the manifest is still there.
    EXPECT_EQ(call("remove", {{"path", project.string()}}).error,
              "Directory not empty (os error 39): " + project.string());
    EXPECT_TRUE(fs::exists(file));

    const fs::path renamed = app_data() / "Projects" / "p2";
    ASSERT_TRUE(call("rename", {{"oldPath", project.string()}, {"newPath", renamed.string()}}).ok);
    EXPECT_TRUE(fs::exists(renamed / "out" / "manifest.json"));
    ASSERT_TRUE(call("remove", {{"path", renamed.string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_FALSE(fs::exists(renamed));
    // By now project has been renamed and renamed has been removed, so the source is missing. The
    // error names both paths, joined by an arrow.
    EXPECT_EQ(call("rename", {{"oldPath", project.string()}, {"newPath", renamed.string()}}).error,
              "No such file or directory (os error 2): " + project.string() + " -> " + renamed.string());
}

TEST_F(FsPluginTest, RemovingAFolderNeverFollowsItsLinks) {
    write(app_data() / "shared" / "keep.txt", "keep");
    fs::create_directories(app_data() / "doomed");
    // The link's target is inside the scope, so the scope check would not protect it: keep.txt
    // survives only if the removal deletes the link itself and does not descend through it.
    fs::create_directory_symlink(app_data() / "shared", app_data() / "doomed" / "link");
    ASSERT_TRUE(call("remove", {{"path", (app_data() / "doomed").string()}, {"options", {{"recursive", true}}}}).ok);
    EXPECT_FALSE(fs::exists(app_data() / "doomed"));
    EXPECT_EQ(read(app_data() / "shared" / "keep.txt"), "keep");
}

TEST_F(FsPluginTest, ReadDirAnswersTheSortedNamesAndOneKindCodeEach) {
    const fs::path folder = app_data() / "Projects";
    write(folder / "b.json", "{}");
    fs::create_directories(folder / "a-folder");
    fs::create_symlink(folder / "b.json", folder / "c-link");
    // A pipe is neither file, folder nor link, and gets the kind code '-'.
    ASSERT_EQ(::mkfifo((folder / "d-pipe").c_str(), 0600), 0);
    // Names that share their first eight bytes, differ after them, or end within them.
    const std::vector<std::string> awkward = {
        "quote \" and \\ and ü.txt",
        "tab\there.txt",
        "line\nbreak, comma.txt",
        "emoji 🎨.png",
        "entry-10.json",
        "entry-1.json",
        "entry-100",
        "entry-",
        "entry-2",
        "Z",
        "\u00e9t\u00e9",
    };
    for (const std::string& name : awkward) write(folder / name, "");
    // This name is missing from the expected listing below: it is left out and the command still
    // succeeds.
    write(folder / std::string("not utf-8 \xff.txt"), "");
    const ipc::Reply reply = call("read_dir", {{"path", folder.string()}});
    ASSERT_TRUE(reply.ok) << describe(reply);
    // The names come in the reply's `listing`, not in `value`, and the assertion ends the test
    // before an absent one is dereferenced.
    ASSERT_TRUE(reply.listing);
    // The order is by bytes, not by language: Z (0x5a) comes before a (0x61), and été starts with
    // 0xc3, after all of ASCII. entry-1.json comes before entry-10.json because `.` (0x2e) is
    // below `0` (0x30).
    EXPECT_EQ(*reply.listing, compact_listing({
                                  {"Z", 'f'},
                                  {"a-folder", 'd'},
                                  {"b.json", 'f'},
                                  {"c-link", 'l'},
                                  {"d-pipe", '-'},
                                  {"emoji 🎨.png", 'f'},
                                  {"entry-", 'f'},
                                  {"entry-1.json", 'f'},
                                  {"entry-10.json", 'f'},
                                  {"entry-100", 'f'},
                                  {"entry-2", 'f'},
                                  {"line\nbreak, comma.txt", 'f'},
                                  {"quote \" and \\ and ü.txt", 'f'},
                                  {"tab\there.txt", 'f'},
                                  {"\u00e9t\u00e9", 'f'},
                              }));
    // An empty folder still gives a listing, whose text is empty; value() would throw if there
    // were none.
    EXPECT_EQ(call("read_dir", {{"path", (folder / "a-folder").string()}}).listing.value(), "");
    EXPECT_EQ(call("read_dir", {{"path", (folder / "b.json").string()}}).error,
              "Not a directory (os error 20): " + (folder / "b.json").string());
}

TEST_F(FsPluginTest, StatAnswersKindSizeAndTimesInMilliseconds) {
    const fs::path file = app_data() / "project.json";
    write(file, "12345");
    // Times with a known millisecond part.
    const struct timespec times[2] = {{1'600'000'000, 987'000'000}, {1'700'000'000, 123'456'789}};
    // utimensat takes the access time first and the modification time second, so times[0] is
    // checked as atime and times[1] as mtime.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const ipc::Reply reply = call("stat", {{"path", file.string()}});
    ASSERT_TRUE(reply.ok) << describe(reply);
    const json& info = reply.value;
    EXPECT_EQ(info["isFile"], true);
    EXPECT_EQ(info["isDirectory"], false);
    EXPECT_EQ(info["isSymlink"], false);
    EXPECT_EQ(info["size"], 5);
    // 1'700'000'000 s gives 1'700'000'000'000 ms, and 123'456'789 ns adds 123; the rest of the
    // nanoseconds is cut off.
    EXPECT_EQ(info["mtime"], 1'700'000'000'123);
    EXPECT_EQ(info["atime"], 1'600'000'000'987);
    // Not every file system records when a file was made, so null is accepted here.
    EXPECT_TRUE(info["birthtime"].is_null() || info["birthtime"].is_number_integer());
    EXPECT_EQ(info["readonly"], false);
    // A birthtime that is null must still be present as a key, which contains() checks apart from
    // the value.
    for (const char* key : {"isFile", "isDirectory", "isSymlink", "size", "mtime", "atime", "birthtime", "readonly"})
        EXPECT_TRUE(info.contains(key)) << key;

    // Mode 0440 leaves no write bit, which turns readonly to true.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(call("stat", {{"path", file.string()}}).value["readonly"], true);

    const ipc::Reply folder = call("stat", {{"path", app_data().string()}});
    EXPECT_EQ(folder.value["isDirectory"], true);

    // stat follows a link, lstat describes the link itself.
    fs::create_symlink(file, app_data() / "link.json");
    EXPECT_EQ(call("stat", {{"path", (app_data() / "link.json").string()}}).value["isSymlink"], false);
    const ipc::Reply link = call("lstat", {{"path", (app_data() / "link.json").string()}});
    EXPECT_EQ(link.value["isSymlink"], true);
    EXPECT_EQ(link.value["isFile"], false);
}

TEST_F(FsPluginTest, ARuntimeAdditionOpensAPathOutsideTheFolders) {
    const fs::path picked = outside() / "import.mcworld";
    write(picked, "world");
    EXPECT_EQ(call("read_file", {{"path", picked.string()}}).error, "forbidden path: " + picked.string());
    // The plugin was made before this grant, so the scope has to be consulted when the command
    // runs; a copy taken at its making would still refuse the path.
    shell().grant_picked_file(picked);
    EXPECT_EQ(bytes_of(call("read_file", {{"path", picked.string()}})), "world");
}

TEST_F(FsPluginTest, LargeWritesAndReadsRoundTrip) {
    std::string bytes(100 * 1024 * 1024, '\0');
    // The marks at 0, 4093 and 8186 carry 0, 77 and 154, so pieces that were lost or swapped would
    // show in the comparison.
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>(i % 251);
    const fs::path file = downloads() / "big.zip";
    // A large body arrives in pieces; they are written in order, never joined first.
    ipc::RequestBody pieces;
    // substr stops at the end of the string, so 100 MiB make 14 pieces of 7 MiB and a last one of
    // 2 MiB.
    for (std::size_t at = 0; at < bytes.size(); at += 7 << 20) pieces.pieces.push_back(bytes.substr(at, 7 << 20));
    ASSERT_TRUE(write_pieces("write_file", file.string(), std::move(pieces), "{}").ok);
    const ipc::Reply reply = call("read_file", {{"path", file.string()}});
    // EXPECT_TRUE keeps a failure from printing two strings of 100 MiB, as EXPECT_EQ would try to.
    EXPECT_TRUE(bytes_of(reply) == bytes);
}

// A large archive travels in slices, each in a file of memory: the first replaces the file, the rest append.
TEST_F(FsPluginTest, BodiesSentAheadInFilesOfMemoryAreWrittenWholeAndAppended) {
    // The pieces stay empty and the bytes are in the descriptor alone. Writing them leaves its
    // offset at the end, so the command has to read from position 0 and not from where the
    // descriptor stands.
    const auto body_in_memory_file = [](const std::string& bytes) {
        const int fd = memfd_create("body", MFD_CLOEXEC);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        return ipc::RequestBody{{}, std::make_shared<helpers::FileDescriptor>(fd)};
    };
    // The odd 11 and 5 bytes past whole MiB would expose a copy that stops at a block's edge, and
    // the pattern repeats every 251 bytes, so blocks put in the wrong place would not match.
    std::string first(5 * 1024 * 1024 + 11, '\0');
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i * 7 % 251);
    const std::string second(3 * 1024 * 1024 + 5, 'x');
    const fs::path file = app_data() / "Projects" / "pack.zip";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(write_pieces("write_file", file.string(), body_in_memory_file(first), "{}").ok);
    EXPECT_TRUE(read(file) == first);
    const ipc::Reply appended =
        write_pieces("write_file", file.string(), body_in_memory_file(second), R"({"append":true})");
    ASSERT_TRUE(appended.ok) << appended.error;
    // The file now holds 8 MiB and 16 bytes; a second write that replaced it or started at offset
    // 0 would fail here.
    EXPECT_TRUE(read(file) == first + second);
}

TEST_F(FsPluginTest, CommandsAnswerFromAnotherThreadThanTheCaller) {
    const auto caller = std::this_thread::get_id();
    std::thread::id answered_on;
    ipc::Request request;
    request.args = {{"path", app_data().string()}};
    std::promise<void> done;
    const std::vector<Grant> grants = {Grant{true, {"main"}, {}, std::nullopt}};
    // The call is built by hand so that its reply callback can note the thread it runs on. The
    // thread id is stored before set_value, so it can be read once the future is ready.
    PluginCall call{shell(), request, grants, [&](ipc::Reply) {
                        answered_on = std::this_thread::get_id();
                        done.set_value();
                    }};
    plugin.commands.at("exists")(call);
    // The limit of ten seconds turns a reply that never comes into a failure instead of a test
    // that hangs.
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(answered_on, caller);
}

}  // namespace
}  // namespace kestovar::shell::testing
