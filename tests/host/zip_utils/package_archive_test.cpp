/*
 * Packs temporary folder trees into zip archives and checks them with readers that share no code
 * with the writer: a Python script that dumps every entry as JSON, and the `unzip` and `7zz`
 * programs. Most tests build a tree, call `Packaging::package`, which fills in the default paths
 * and keeps any failure in `failure_`, and compare what `inspect` reports. Tests that need a plan
 * the walk would not produce feed `write_entries` or `ZipWriter` directly. Runs that are killed or
 * starved of memory happen in forked children, so the test process outlives them.
 */
#include "package_archive.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "../copy_utils/temp_tree.h"
#include "archive_builders.h"
#include "named_pipe.h"
#include "extraction_fixture.h"
#include "parallel_deflate.h"
#include "text.h"
#include "unportable_names.h"
#include "zip_writer.h"

using namespace kestovar::zip_utils;

namespace {

// Reads an archive the way Python does and reports every entry with what its local header holds.
constexpr const char* inspect_script = R"(
import sys, zipfile, json, struct
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
raw = open(sys.argv[1], 'rb').read()
entries = []
for info in z.infolist():
    offset = info.header_offset
    name_length, extra_length = struct.unpack('<HH', raw[offset + 26:offset + 30])
    extra = raw[offset + 30 + name_length:offset + 30 + name_length + extra_length]
    local_sizes = None
    if extra[:2] == b'\x01\x00':
        local_sizes = list(struct.unpack('<QQ', extra[4:20]))
    entries.append({'name': info.filename, 'mode': info.external_attr >> 16, 'system': info.create_system,
                    'method': info.compress_type, 'time': list(info.date_time), 'size': info.file_size,
                    'compressed': info.compress_size, 'local_zip64': local_sizes,
                    'utf8': bool(info.flag_bits & 0x800),
                    'content': z.read(info).hex()})
json.dump({'bad': bad, 'entries': entries}, open(sys.argv[2], 'w'))
)";

// Opens the output and writes the archive into it, as the command does.
kestovar::Result<void> package_folder(const PackageRequest& request, const DeflateSettings& settings) {
    // The output is opened before the tree is read, so a target that cannot be made is reported
    // without compressing anything. The opened output is then moved into the writing step, which
    // owns it from there on.
    KESTOVAR_TRY(output, open_package_output(request.archive));
    return write_package(request, std::move(output), settings);
}

// The groups of names a failure names, each sorted, in order: the walk lists folders in file-system order.
std::vector<std::vector<std::string>> named_groups(const kestovar::Failure& failure) {
    // The failure lists groups separated by ", " and the names in a group separated by " / ". The
    // text "Stone.png / stone.png, CON" gives two groups, the first with two names and the second
    // with one.
    std::vector<std::vector<std::string>> groups;
    // A failure without the key "names" gives no groups, which a test sees as a mismatch instead
    // of an exception.
    const std::string listed = failure.values.count("names") ? failure.values.at("names") : "";
    for (std::size_t start = 0; start < listed.size();) {
        // At the last group `find` returns `npos`, and the minimum turns that into the end of the
        // text. `start` then lands two past the end and the loop stops.
        const std::size_t end = std::min(listed.find(", ", start), listed.size());
        std::vector<std::string> group;
        const std::string text = listed.substr(start, end - start);
        // For "a / b", of 5 characters, the first stop is 1 and the next name starts at 4. The
        // second stop is 5, which moves `at` to 8 and ends the loop.
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t stop = std::min(text.find(" / ", at), text.size());
            group.push_back(text.substr(at, stop - at));
            at = stop + 3;
        }
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
        start = end + 2;
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

}  // namespace

// The tree and the archive lie side by side under `root_`, so the archive, its part file and the
// report of `inspect` stay out of the packaged content unless a test puts them there on purpose.
class Packaging : public TempTree {
protected:
    fs::path tree() const { return root_ / "tree"; }
    fs::path archive() const { return root_ / "package.zip"; }

    // Whether it packaged; why not stands in `failure_`.
    bool package(PackageRequest request = {}, DeflateSettings settings = {}) {
        // A request that names no folder or archive gets the fixture's own, so a test states just
        // what it changes.
        if (request.folder.empty()) request.folder = tree();
        if (request.archive.empty()) request.archive = archive();
        auto packaged = package_folder(request, settings);
        // Clears the failure of an earlier call first; tests that package several times would
        // otherwise read an old reason.
        failure_.reset();
        if (!packaged.ok()) failure_ = std::move(packaged).failure();
        return !failure_;
    }

    // An empty path stands for `archive()`. The report is written to `root_`, so a listing of that
    // folder made after this call includes `report.json`.
    nlohmann::json inspect(const fs::path& zip = {}) {
        const fs::path report = root_ / "report.json";
        EXPECT_EQ(run_python(inspect_script, {(zip.empty() ? archive() : zip).string(), report.string()}), 0);
        return nlohmann::json::parse(read_file(report));
    }

    // Keeps the order of the archive, for tests about order. Siblings come in the order the file
    // system lists them, so tests with several entries usually compare the sorted `name_set`
    // instead.
    std::vector<std::string> names(const nlohmann::json& report) {
        std::vector<std::string> result;
        for (const auto& entry : report["entries"]) result.push_back(entry["name"]);
        return result;
    }

    std::set<std::string> name_set(const nlohmann::json& report) {
        const auto list = names(report);
        return {list.begin(), list.end()};
    }

    std::optional<kestovar::Failure> failure_;
};

TEST_F(Packaging, TheArchiveHasTheSubmissionFormat) {
    write_file(tree() / "Content/world_template/level.dat", sample_content(70000, 1));
    write_file(tree() / "Content/world_template/db/CURRENT", "MANIFEST-000001\n");
    write_file(tree() / "Content/empty.txt", "");
    write_file(tree() / "Store Art/Kestovar_Thumbnail_0.jpg", sample_content(5000, 2));
    // The one name with bytes outside ASCII; it decides the check of the UTF-8 flag below.
    write_file(tree() / "na\xC3\xAFve.txt", "utf8 name");
    fs::create_directories(tree() / "Empty Folder");
    // Taken before the run, because the stamp is compared with the clock after the archive has
    // been inspected, which can take a while.
    const auto before = std::chrono::system_clock::now();
    ASSERT_TRUE(package());

    const auto report = inspect();
    EXPECT_TRUE(report["bad"].is_null());
    EXPECT_EQ(name_set(report),
              (std::set<std::string>{"Content/", "Content/world_template/", "Content/world_template/level.dat",
                                     "Content/world_template/db/", "Content/world_template/db/CURRENT",
                                     "Content/empty.txt", "Store Art/", "Store Art/Kestovar_Thumbnail_0.jpg",
                                     "na\xC3\xAFve.txt", "Empty Folder/"}));
    const auto list = names(report);
    for (size_t i = 0; i < list.size(); ++i) {
        // The search starts at the second to last character, so the slash that ends a folder's own
        // name is not taken for its parent's. "Content/world_template/" has 23 characters;
        // searching back from index 21 finds the slash at 7, and the parent is "Content/". A name
        // at the top level finds none and is skipped.
        const auto slash = list[i].rfind('/', list[i].size() - 2);
        if (slash == std::string::npos) continue;
        const auto parent = list[i].substr(0, slash + 1);
        const auto at = std::find(list.begin(), list.end(), parent);
        // A parent missing from the list gives the end position, which is greater than every
        // index, so it fails here just like one that comes too late.
        EXPECT_LT(at - list.begin(), static_cast<long>(i)) << list[i] << " comes before its folder";
    }
    // One stamp is used for the whole run, so the first entry's time is the reference for all the
    // others.
    const auto& first_time = report["entries"][0]["time"];
    for (const auto& entry : report["entries"]) {
        const std::string name = entry["name"];
        const bool folder = name.ends_with('/');
        // 3 is the zip format's number for Unix, which tells readers that the upper 16 bits of the
        // attributes hold a Unix mode. The octal 040755 is a folder and 0100644 a regular file,
        // whatever the modes in the tree are.
        EXPECT_EQ(entry["system"], 3) << name;
        EXPECT_EQ(entry["mode"], folder ? 040755 : 0100644) << name;
        // Files are deflated even when they are empty, as `Content/empty.txt` is; folders are
        // stored.
        EXPECT_EQ(entry["method"], folder ? 0 : 8) << name;
        EXPECT_EQ(entry["time"], first_time) << name;
        // The local header carries both sizes in its Zip64 field, the plain size before the
        // compressed one, for small entries and folders too.
        EXPECT_EQ(entry["local_zip64"], (nlohmann::json{entry["size"], entry["compressed"]})) << name;
        // The flag is set just where it is needed: \xC3 occurs in the name with the "ï" and in no
        // other one.
        EXPECT_EQ(entry["utf8"], name.find('\xC3') != std::string::npos) << name;
        // The contents are compared inside `EXPECT_TRUE` so that a mismatch prints the name and
        // not more than a hundred thousand hex digits.
        if (!folder) {
            EXPECT_TRUE(entry["content"].get<std::string>() == kestovar::helpers::hex_text(read_file(tree() / name)))
                << name;
        }
    }
    // The stamp is the UTC time of the run in two-second steps.
    const std::time_t now = std::chrono::system_clock::to_time_t(before);
    // `tm_year` counts from 1900 and `tm_mon` from 0, while Python reports the full year and
    // months from 1, hence the additions below. Only the date is compared, which leaves the run
    // free to take its time.
    std::tm utc{};
    gmtime_r(&now, &utc);
    EXPECT_EQ(first_time[0], utc.tm_year + 1900);
    EXPECT_EQ(first_time[1], utc.tm_mon + 1);
    EXPECT_EQ(first_time[2], utc.tm_mday);

    EXPECT_EQ(run_quietly("unzip -t " + shell_quote(archive().string())), 0);
    EXPECT_EQ(run_quietly("7zz t " + shell_quote(archive().string())), 0);
}

TEST_F(Packaging, SkipRulesAndExcludedNamesApplyAtAnyDepth) {
    // Several names occur both as a folder and as a file, such as `x/target/t.o` and
    // `files/target`, because a folder rule must not drop a file of that name.
    for (const char* name : {"README.md", "a/README.md", "node_modules/x.js", "a/.DS_Store", ".hidden",
                             "Content/world_template/db/000003.log", "Content/world_template/b/db/x", "files/db",
                             "a/Store Art/s.jpg", "Store Art/t.jpg", "x/target/t.o", "y/build/b.o", "files/target",
                             "files/build", "level.dat_old", "a/world_behavior_pack_history.json", "a/b.ts"}) {
        write_file(tree() / name, name);
    }
    // "db" is given for folders, so `files/db` stays. "Store Art" is given for files and yet drops
    // the folders of that name with their content, at the root and in `a/`.
    ASSERT_TRUE(package(
        {.excluded_folders = std::vector<std::string>{"db"}, .excluded_files = std::vector<std::string>{"Store Art"}}));
    // A folder stays even when everything in it was skipped, as `x/`, `y/` and
    // `Content/world_template/b/` show.
    EXPECT_EQ(name_set(inspect()),
              (std::set<std::string>{"a/", "a/.DS_Store", ".hidden", "Content/", "Content/world_template/",
                                     "Content/world_template/b/", "files/", "files/db", "x/", "y/", "files/target",
                                     "files/build", "a/b.ts"}));
}

TEST_F(Packaging, ABackslashInAFileNameBecomesASeparator) {
    write_file(tree() / "dir\\file.txt", "two components");
    ASSERT_TRUE(package());
    // The list is compared exactly: the folder part that comes from the backslash gets no entry of
    // its own, as no such folder exists on disk.
    EXPECT_EQ(names(inspect()), (std::vector<std::string>{"dir/file.txt"}));
}

TEST_F(Packaging, BackslashesNeverMakeAnEmptyOrDotSegment) {
    // On disk this is a single file whose name has two backslashes in a row and a "." between two
    // others. The empty and the dot segment are dropped, which leaves `a/b/c.txt`.
    write_file(tree() / "a\\\\b\\.\\c.txt", "c");
    write_file(tree() / "\\lead.txt", "l");
    ASSERT_TRUE(package());
    EXPECT_EQ(name_set(inspect()), (std::set<std::string>{"a/b/c.txt", "lead.txt"}));
}

TEST_F(Packaging, ANameThatWouldLeaveTheArchiveRootFailsThePackage) {
    // The second name climbs two levels after entering one, so it ends above the root although it
    // starts inside. The third has no segments left once the empty ones are dropped, and a name
    // with nothing left is refused in the same way.
    for (const std::string name : {"..\\escape.txt", "dir\\..\\..\\up.txt", "\\"}) {
        fs::remove_all(tree());
        write_file(tree() / "fine.txt", "f");
        write_file(tree() / name, "x");
        ASSERT_FALSE(package()) << name;
        EXPECT_EQ(failure_->code, ZipError::name_outside) << name;
    }
}

TEST_F(Packaging, TwoNamesThatGiveOneEntryFailThePackageAndLeaveNoArchive) {
    // The first name of each pair is a real path with folders, the second one file with
    // backslashes in its name, so both can exist in the tree and meet only when entry names are
    // made. In the second pair the file `x\` becomes `x`, which is already the folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dir/file.txt", "dir\\file.txt"},  // a file twice
        {"x/y", "x\\"},                     // a file and a folder
        {"a/b.txt", "a\\.\\b.txt"},
    };
    for (const auto& [first, second] : cases) {
        fs::remove_all(tree());
        // Removes what an earlier case might have left, so the check at the end speaks for this
        // case alone.
        fs::remove(archive());
        write_file(tree() / first, "first");
        write_file(tree() / second, "second");
        ASSERT_FALSE(package()) << second;
        EXPECT_EQ(failure_->code, ZipError::name_taken) << second;
        EXPECT_NE(failure_->text.find("which another entry already is"), std::string::npos) << failure_->text;
        EXPECT_FALSE(fs::exists(archive())) << second;
    }
}

TEST_F(Packaging, NamesThatAreOneFileOnWindowsOrMacOSFailThePackageNamingThem) {
    const std::string composed = "caf\xC3\xA9.png";     // é as one code point
    const std::string decomposed = "cafe\xCC\x81.png";  // e and a combining acute accent
    // Each case has the files to create and the groups the failure must name. For `TEXTURES` and
    // `textures` the group holds the folders where the names part, not the files below them. A
    // reserved or badly ending name is a group of one. The "ß" strings are split in two because an
    // "e" right after \x9F would be read as another hex digit.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::vector<std::string>>>> cases = {
        {{"Stone.png", "stone.png"}, {{"Stone.png", "stone.png"}}},
        {{"a/Stone.png", "a/STONE.PNG", "a/stone.png"}, {{"a/Stone.png", "a/STONE.PNG", "a/stone.png"}}},
        {{"TEXTURES/a.png", "textures/a.png", "textures/b.png"}, {{"TEXTURES", "textures"}}},
        {{composed, decomposed}, {{composed, decomposed}}},
        {{"\xC3\x89t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt"}, {{"\xC3\x89t\xC3\xA9.txt", "\xC3\xA9t\xC3\xA9.txt"}}},
        {{"Stra\xC3\x9F"
          "e.txt",
          "STRASSE.txt"},
         {{"Stra\xC3\x9F"
           "e.txt",
           "STRASSE.txt"}}},
        {{"CON"}, {{"CON"}}},
        {{"pack/aux.json", "pack/nul.txt", "pack/COM1.png", "pack/lpt9", "pack/Con .txt"},
         {{"pack/aux.json"}, {"pack/nul.txt"}, {"pack/COM1.png"}, {"pack/lpt9"}, {"pack/Con .txt"}}},
        {{"ends with a dot.", "ends with a space ", "folder./inside.txt"},
         {{"ends with a dot."}, {"ends with a space "}, {"folder."}}},
        {{"a\\PRN.txt"}, {{"a/PRN.txt"}}},
    };
    for (const auto& [files, expected] : cases) {
        fs::remove_all(tree());
        for (const auto& file : files) write_file(tree() / file, file);
        ASSERT_FALSE(package()) << files.front();
        EXPECT_EQ(failure_->code, ZipError::names_not_portable) << failure_->text;
        // The expected groups are sorted in the same two steps as `named_groups` sorts its own,
        // since neither order is fixed by the walk.
        auto sorted = expected;
        for (auto& group : sorted) std::sort(group.begin(), group.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(named_groups(*failure_), sorted) << files.front();
        EXPECT_NE(failure_->text.find(expected.front().front()), std::string::npos) << failure_->text;
        EXPECT_FALSE(fs::exists(archive())) << files.front();
        // The failure must also clear away the part file the new archive was being written to.
        for (const auto& name : listing(root_)) EXPECT_FALSE(name.ends_with(".part")) << name << " was left behind";
    }
}

TEST_F(Packaging, NamesThatOnlyLookLikeUnportableOnesArePackaged) {
    // Each name comes close to a rule without breaking it: equal names in different folders, a
    // device name followed by more letters, COM with two digits, LPT with none, and dots that are
    // not at the end.
    const std::vector<std::string> files = {"a/Stone.png", "b/stone.png",     "Stone.png.bak",     "CONSOLE.txt",
                                            "COM10.png",   "auxiliary.json",  "nul_texture.png",   "LPT.txt",
                                            ".hidden",     "caf\xC3\xA9.png", "name.with.dots.txt"};
    for (const auto& file : files) write_file(tree() / file, file);
    ASSERT_TRUE(package()) << failure_->text;
    // The walk adds an entry for each of the two folders, so the 11 files give 13 entries.
    EXPECT_EQ(name_set(inspect()).size(), files.size() + 2);  // and the folders a/ and b/
}

TEST_F(Packaging, UnportableNamesAreReportedUpToTheirLimit) {
    // Each `nul.<number>` is reserved by itself and forms its own group. Five more than the limit
    // are created, and exactly the limit must be reported.
    for (std::size_t i = 0; i < max_unportable_groups + 5; ++i) write_file(tree() / ("nul." + std::to_string(i)), "x");
    ASSERT_FALSE(package());
    EXPECT_EQ(failure_->code, ZipError::names_not_portable);
    EXPECT_EQ(named_groups(*failure_).size(), max_unportable_groups);
}

TEST_F(Packaging, AnEmptyTreeGivesAValidArchiveWithoutEntries) {
    fs::create_directories(tree());
    // The folder exists but is empty, which is a success; a missing folder is a failure, as a
    // later test shows.
    ASSERT_TRUE(package());
    const auto report = inspect();
    EXPECT_TRUE(report["entries"].empty());
    EXPECT_EQ(run_quietly("7zz t " + shell_quote(archive().string())), 0);
}

TEST_F(Packaging, ALongerExistingArchiveIsReplacedExactly) {
    write_file(tree() / "a.txt", "new content");
    // The old file is 1 MiB, far longer than the new archive. Writing over it without cutting it
    // off would leave its tail behind the new end records.
    write_file(archive(), sample_content(1 << 20, 3));
    fs::permissions(archive(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(package());
    EXPECT_EQ(names(inspect()), (std::vector<std::string>{"a.txt"}));
    // A package of the same tree under an unused name gives the length to expect; equal lengths
    // mean that nothing of the old file remained.
    ASSERT_TRUE(package({.archive = root_ / "fresh.zip"}));
    EXPECT_EQ(fs::file_size(archive()), fs::file_size(root_ / "fresh.zip"));
    // The replacement takes over the mode of the file it replaces. The owner-only mode set above
    // would otherwise widen to that of a new file.
    EXPECT_EQ(fs::status(archive()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(listing(root_).count("package.zip"), 1u);
}

TEST_F(Packaging, AFailedRunLeavesTheExistingArchiveAsItWas) {
    write_file(tree() / "a.txt", "a");
    // The link points nowhere, so the walk meets a name that it lists but cannot read.
    fs::create_symlink(root_ / "nowhere", tree() / "dangling");
    const std::string old = sample_content(1000, 4);
    write_file(archive(), old);
    ASSERT_FALSE(package());
    EXPECT_EQ(read_file(archive()), old);
    // The full listing shows that the failed run added nothing to the folder, not even a part
    // file.
    EXPECT_EQ(listing(root_), (std::set<std::string>{"package.zip", "tree/", "tree/a.txt", "tree/dangling"}));
    EXPECT_EQ(failure_->text, "cannot read " + (tree() / "dangling").string() + ": No such file or directory");
    EXPECT_EQ(failure_->code, std::errc::no_such_file_or_directory);

    // A missing folder fails with the text for listing, not the one for reading, and leaves the
    // old archive alone too.
    ASSERT_FALSE(package({.folder = root_ / "missing"}));
    EXPECT_EQ(read_file(archive()), old);
    EXPECT_EQ(failure_->text, "cannot list " + (root_ / "missing").string() + ": No such file or directory");
}

// Enough content that part of the new archive is written and synced before a file that
// cannot be read (its own memory, which a process reads as an I/O error) stops the run.
TEST_F(Packaging, AFileThatCannotBeReadLeavesTheExistingArchiveAsItWas) {
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "/proc/self/mem is absent";
    // Six files of 8 MiB make 48 MiB of content beside the one unreadable file, which lies in a
    // folder of its own.
    for (int i = 0; i < 6; ++i) write_file(tree() / ("part" + std::to_string(i)), sample_content(8 << 20, i));
    fs::create_directories(tree() / "sub");
    fs::create_symlink("/proc/self/mem", tree() / "sub/unreadable");
    const std::string old = sample_content(1000, 4);
    write_file(archive(), old);
    ASSERT_FALSE(package());
    ASSERT_TRUE(failure_);
    // Only the start of the text is compared, as the system's own words for the error follow the
    // path.
    EXPECT_TRUE(failure_->text.starts_with("cannot read " + (tree() / "sub/unreadable").string())) << failure_->text;
    EXPECT_EQ(failure_->code, std::errc::io_error);
    EXPECT_EQ(read_file(archive()), old);
    for (const auto& name : listing(root_)) EXPECT_FALSE(name.ends_with(".part")) << name << " was left behind";
}

TEST_F(Packaging, OutputFilesThatCannotBeWrittenAreReported) {
    write_file(tree() / "a.txt", "a");
    fs::create_directories(root_ / "a-folder.zip");
    // These failures have to come from opening the output, before any packaging. The text tells a
    // new archive from an existing one, and the code keeps the system's reason.
    const std::tuple<fs::path, std::string, std::errc> cases[] = {
        {root_ / "no/such/folder/out.zip", "Error creating zip file", std::errc::no_such_file_or_directory},
        {root_ / "a-folder.zip", "Error opening existing zip file", std::errc::is_a_directory},
    };
    for (const auto& [output, text, code] : cases) {
        auto opened = open_package_output(output);
        ASSERT_FALSE(opened.ok()) << output;
        EXPECT_EQ(opened.error(), text) << output;
        EXPECT_EQ(opened.code(), code) << output;
    }
}

// A named pipe in the tree would hold its reader at the open; only files and folders are content.
TEST_F(Packaging, ANamedPipeInTheTreeIsPassedOver) {
    write_file(tree() / "a/file.txt", "file");
    // The helper reports whether the call ended and what it returned. `ended` is checked first,
    // because a result means little if the run was still waiting at the pipe.
    const auto [ended, packaged] =
        kestovar::testing::read_beside_silent_pipe(tree() / "a/pipe", [&] { return package(); });
    EXPECT_TRUE(ended) << "packaging waited at the pipe";
    ASSERT_TRUE(packaged) << failure_->text;
    EXPECT_EQ(name_set(inspect()), (std::set<std::string>{"a/", "a/file.txt"}));
}

TEST_F(Packaging, AFolderLinkBackIntoTheTreeFailsThePackage) {
    write_file(tree() / "a/file.txt", "f");
    // Following this link would lead to `a/back/a/back/...` without end, so the walk has to notice
    // that it is back in a folder it came from.
    fs::create_directory_symlink(tree(), tree() / "a/back");
    ASSERT_FALSE(package());
    EXPECT_EQ(failure_->text, "the folder link " + (tree() / "a/back").string() + " leads back into the tree");
    EXPECT_EQ(failure_->code, ZipError::folder_loop);
}

TEST_F(Packaging, AnExistingArchiveThatCannotBeReplacedIsReportedAsOpeningIt) {
    // Nothing can be created beside a file of /proc, which stands for a folder that refuses new files.
    const fs::path existing = "/proc/self/comm";
    if (!fs::exists(existing)) GTEST_SKIP() << existing << " is absent";
    write_file(tree() / "a.txt", "a");
    const std::string before = read_file(existing);
    auto opened = open_package_output(existing);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), "Error opening existing zip file");
    // The refused replacement must not have written into the existing file either, so its content
    // is read again and compared.
    EXPECT_EQ(read_file(existing), before);
}

TEST_F(Packaging, AnArchiveNameNearTheFileSystemLimitIsWrittenAndReplaced) {
    write_file(tree() / "a.txt", "a");
    std::string accents;
    // Each accent takes two bytes, so the second name has 202 + 48 + 4 = 254 bytes, and the first
    // 251 + 4 = 255, the usual limit for one name on Linux. A suffix such as `.0123456789ab.part`
    // adds 18 bytes, so the part file cannot carry the full name. A cut at 237 bytes would fall
    // inside an accent, since 237 - 202 is odd.
    for (int i = 0; i < 24; ++i) accents += "\xC3\xA9";
    const fs::path long_name = root_ / (std::string(251, 'a') + ".zip");
    const fs::path utf8_name = root_ / (std::string(202, 'b') + accents + ".zip");
    for (const fs::path& name : {long_name, utf8_name}) {
        // The first run creates the archive and the second replaces it, so both ways of opening
        // the output meet the long name.
        ASSERT_TRUE(package({.archive = name})) << failure_->text;
        ASSERT_TRUE(package({.archive = name})) << failure_->text;
        EXPECT_EQ(names(inspect(name)), (std::vector<std::string>{"a.txt"}));
    }
    for (const auto& name : listing(root_)) EXPECT_FALSE(name.ends_with(".part")) << name << " was left behind";
}

TEST_F(Packaging, AnArchiveInsideTheTreeIsNotZippedIntoItself) {
    write_file(tree() / "a.txt", "a");
    const fs::path inside = tree() / "out.zip";
    // At the first run the archive does not exist yet, and what lies in the tree is its part file.
    // At the second run a finished `out.zip` lies there as well, and neither may become an entry.
    ASSERT_TRUE(package({.archive = inside}));
    EXPECT_EQ(names(inspect(inside)), (std::vector<std::string>{"a.txt"}));
    ASSERT_TRUE(package({.archive = inside}));
    EXPECT_EQ(names(inspect(inside)), (std::vector<std::string>{"a.txt"}));
}

TEST_F(Packaging, AKilledRunLeavesAPartFileThatTheNextRunRemoves) {
    // 32 files of 1 MiB on a single thread keep the child busy long enough to be caught while it
    // writes.
    for (int i = 0; i < 32; ++i) write_file(tree() / ("f" + std::to_string(i)), sample_content(1 << 20, i));
    // The child leaves through `_exit`, so it runs neither the fixture's clean-up, which would
    // delete the parent's files, nor the test framework's exit handlers.
    const pid_t child = ::fork();
    if (child == 0) {
        (void)package_folder({.folder = tree(), .archive = archive()}, {.threads = 1});
        ::_exit(0);
    }
    const auto part_files = [&] {
        std::vector<std::string> found;
        for (const auto& name : listing(root_)) {
            if (name.ends_with(".part")) found.push_back(name);
        }
        return found;
    };
    // Waits up to 2000 times 5 ms, about 10 seconds, and goes on as soon as the part file shows
    // up.
    for (int i = 0; i < 2000 && part_files().empty(); ++i) ::usleep(5000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Together with the check below, this proves that the kill came in the middle: a finished run
    // would have the archive and no part file.
    ASSERT_EQ(part_files().size(), 1u) << "the run was not caught writing";
    ASSERT_FALSE(fs::exists(archive()));

    // The same archive is written again, and that run clears the leftover beside it. Leftovers of
    // other archives are left alone, as another test checks.
    ASSERT_TRUE(package());
    EXPECT_TRUE(part_files().empty());
    EXPECT_EQ(run_quietly("unzip -tq " + shell_quote(archive().string())), 0);
}

// A run killed while it writes leaves its part file in the user's folder; the next start removes it through the
// run's record in the data folder, whatever archive the next run writes.
class KilledPackaging : public Packaging {
protected:
    // The records lie apart from the folder that receives the archive, so they can be found again
    // without knowing where a killed run was writing.
    fs::path records() const { return root_ / "data" / "Packaging runs"; }
    fs::path target_folder() const { return root_ / "Downloads"; }

    std::vector<std::string> part_files() const {
        std::vector<std::string> found;
        for (const auto& name : listing(target_folder()))
            if (name.ends_with(".part")) found.push_back(name);
        return found;
    }

    // Starts a run in a child and kills it once its part file is there.
    void kill_a_run() {
        for (int i = 0; i < 32; ++i) write_file(tree() / ("f" + std::to_string(i)), sample_content(1 << 20, i));
        fs::create_directories(target_folder());
        // Just the parent of the records folder is made here. The folder itself comes from opening
        // the output, since a record is expected in it after the kill.
        fs::create_directories(records().parent_path());
        const pid_t child = ::fork();
        if (child == 0) {
            // Passing the records folder makes the opening leave a record of its part file. The
            // child is killed before it can remove either one.
            auto output = open_package_output(target_folder() / "pack.zip", records());
            if (output.ok())
                (void)write_package({.folder = tree(), .archive = target_folder() / "pack.zip"},
                                    std::move(output).value(), {.threads = 1});
            ::_exit(0);
        }
        for (int i = 0; i < 2000 && part_files().empty(); ++i) ::usleep(5000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_EQ(part_files().size(), 1u) << "the run was not caught writing";
        // Without a record the tests that follow would have nothing to act on and could pass for
        // the wrong reason.
        ASSERT_EQ(listing(records()).size(), 1u);
    }
};

TEST_F(KilledPackaging, TheNextStartRemovesThePartFileAndItsRecord) {
    kill_a_run();
    // This name has the very form of a part file, with twelve hex digits, but no record mentions
    // it. It must survive, which shows that removal goes by the record and not by the pattern.
    write_file(target_folder() / "notes.txt.aaaaaaaaaaaa.part", "the user's own");
    EXPECT_EQ(remove_killed_package_runs(records()), 1u);
    EXPECT_EQ(part_files(), (std::vector<std::string>{"notes.txt.aaaaaaaaaaaa.part"}));
    EXPECT_TRUE(listing(records()).empty());
}

TEST_F(KilledPackaging, NothingElseIsRemovedWhereThePathOrTheFileChanged) {
    // Each change gets the name of the part file and puts something else at the recorded path. A
    // removal that trusted the path alone would delete it.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> changes = {
        {"a link to another folder took its place",
         [this](const std::string& part) {
             // The real folder is moved away first, so the recorded path now leads through a link
             // to a folder that has a file of the same name.
             fs::rename(target_folder(), root_ / "moved");
             write_file(root_ / "elsewhere" / part, "another folder's file");
             fs::create_directory_symlink(root_ / "elsewhere", target_folder());
         }},
        {"another folder took its place",
         [this](const std::string& part) {
             fs::rename(target_folder(), root_ / "moved");
             write_file(target_folder() / part, "another folder's file");
         }},
        {"another file took the part file's name",
         [this](const std::string& part) {
             // The file is written under another name and then renamed, which puts a different
             // inode behind the part file's name. Overwriting the part file in place would leave
             // the same inode there.
             write_file(target_folder() / "someone else's", "someone else's");
             fs::rename(target_folder() / "someone else's", target_folder() / part);
         }},
        {"a link to a file took the part file's name",
         [this](const std::string& part) {
             fs::remove(target_folder() / part);
             write_file(root_ / "precious.txt", "precious");
             fs::create_symlink(root_ / "precious.txt", target_folder() / part);
         }},
    };
    for (const auto& [change, apply] : changes) {
        // Starts over from nothing, as the previous change may have left a link or a foreign
        // folder where the target was. `kill_a_run` creates every folder it needs.
        fs::remove_all(root_);
        kill_a_run();
        const std::string part = part_files().front();
        apply(part);
        EXPECT_EQ(remove_killed_package_runs(records()), 0u) << change;
        // `symlink_status` looks at the link itself. Following it would report on `precious.txt`,
        // which exists even if the link had been removed.
        EXPECT_TRUE(fs::exists(fs::symlink_status(target_folder() / part))) << change;
        // The record goes even though nothing was removed, so it is not tried again at every later
        // start.
        EXPECT_TRUE(listing(records()).empty()) << change;
    }
}

TEST_F(KilledPackaging, ARunningRunKeepsItsPartFileAndRecord) {
    fs::create_directories(target_folder());
    fs::create_directories(records().parent_path());
    // The output stays open in this process, which makes it a running run. Its part file and
    // record are there from the opening on, before a byte of content is written.
    auto output = open_package_output(target_folder() / "pack.zip", records());
    ASSERT_TRUE(output.ok()) << output.error();
    EXPECT_EQ(remove_killed_package_runs(records()), 0u);
    EXPECT_EQ(part_files().size(), 1u);
    EXPECT_EQ(listing(records()).size(), 1u);
    write_file(tree() / "a.txt", "a");
    // The writing comes after the attempted clean-up, so it also shows that the output was still
    // usable and not just still listed.
    ASSERT_TRUE(
        write_package({.folder = tree(), .archive = target_folder() / "pack.zip"}, std::move(output).value()).ok());
    EXPECT_TRUE(part_files().empty());
    EXPECT_TRUE(listing(records()).empty()) << "a finished run leaves no record";
}

// Where the system gives the run fewer threads than it asks for, packaging fails and says so; it must not wait
// for workers that never came. The run is a child of its own whose threads take large stacks, with room for
// only a few of them, and an alarm ends it should it hang.
TEST_F(Packaging, ARunThatCannotStartItsThreadsFailsAndLeavesNoArchive) {
    for (int i = 0; i < 64; ++i) write_file(tree() / ("f" + std::to_string(i)), sample_content(64 << 10, i));
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        // The limit set below counts the whole address space, so what the process already uses is
        // read first. `VmSize` is given in KiB, and `substr(7)` skips the label; `stoull` passes
        // over the blanks after it.
        std::ifstream status("/proc/self/status");
        std::string line;
        std::uint64_t used_kib = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) used_kib = std::stoull(line.substr(7));
        // With stacks of 64 MiB each, a small number of threads uses up the room. Default stacks
        // would make the outcome depend on the system's settings.
        pthread_attr_t large_stacks;
        ::pthread_attr_init(&large_stacks);
        ::pthread_attr_setstacksize(&large_stacks, std::size_t{64} << 20);
        // The room is the present use plus 448 MiB, and 448 / 64 = 7 stacks at the very most, far
        // fewer than the 256 threads asked for below. The shift by 10 turns KiB into bytes.
        const rlimit room{(used_kib << 10) + (std::uint64_t{448} << 20), RLIM_INFINITY};
        // One arena for all threads: each thread's own would take 64 MiB of the room.
        if (used_kib == 0 || ::mallopt(M_ARENA_MAX, 1) != 1 || ::pthread_setattr_default_np(&large_stacks) != 0 ||
            ::setrlimit(RLIMIT_AS, &room) != 0)
            ::_exit(3);
        // An exception must not leave this block, or the child would go on as a second copy of the
        // test program. It becomes an exit code instead.
        try {
            const auto packaged =
                package_folder({.folder = tree(), .archive = archive()}, {.threads = 256, .read_ahead_bytes = 1 << 20});
            // Success is the wrong outcome here and has its own code. A failure counts only if its
            // text mentions threads, so running out of memory elsewhere is told apart.
            if (packaged.ok()) ::_exit(2);
            ::_exit(packaged.error().find("thread") != std::string::npos ? 0 : 4);
        } catch (...) {
            ::_exit(5);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The alarm ends a hung child by a signal, and such a child has not exited normally. Its exit
    // status means something only after this check.
    ASSERT_TRUE(WIFEXITED(status)) << "the run hung or crashed: signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: it packaged; 3: no limit could be set; 4: the failure does not say why; 5: it threw";
    EXPECT_FALSE(fs::exists(archive()));
    for (const std::string& name : listing(root_)) EXPECT_FALSE(name.ends_with(".part")) << name;
}

TEST_F(Packaging, PartFilesAreNeverArchivedAndOnlyStaleOnesOfThisArchiveAreRemoved) {
    write_file(tree() / "a.txt", "a");
    const fs::path inside = tree() / "out.zip";
    // `stale` and `running` have the form of this archive's part files, and `other` that of an
    // archive in a subfolder. `look_alike` has the prefix and the ending but no twelve hex digits
    // in between.
    const fs::path stale = tree() / "out.zip.0123456789ab.part";
    const fs::path running = tree() / "out.zip.ba9876543210.part";
    const fs::path other = tree() / "sub/other.zip.0123456789ab.part";
    const fs::path look_alike = tree() / "out.zip.notahexnumber.part";
    for (const auto& path : {stale, running, other, look_alike}) write_file(path, "leftover");
    // A run still writing holds its part file locked.
    const int held = ::open(running.c_str(), O_RDONLY);
    // A `flock` lock belongs to the open file and not to the process, so the packaging below is
    // kept out by it even though it runs in this same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(package({.archive = inside}));
    ::close(held);
    // Everything in the form of a part file is left out of the archive, whoever it belongs to,
    // while `look_alike` is ordinary content. `sub/` stays as an empty folder.
    EXPECT_EQ(name_set(inspect(inside)), (std::set<std::string>{"a.txt", "sub/", "out.zip.notahexnumber.part"}));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running));
    // This one belongs to `other.zip`, so a run that writes `out.zip` has no say over it.
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(Packaging, ParallelCompressionKeepsTheWalkOrderAndEveryByte) {
    // The files spread over seven folders, with sizes from 0 to 299 * 97 = 29003 bytes. With the
    // second settings all of them stay below the limit of 30000, and `large.bin` alone is cut,
    // into 150 pieces of at most 7000 bytes.
    for (int i = 0; i < 300; ++i) {
        write_file(tree() / ("d" + std::to_string(i % 7)) / ("f" + std::to_string(i)),
                   sample_content(static_cast<size_t>(i * 97 % 40000), static_cast<unsigned>(i)));
    }
    write_file(tree() / "large.bin", sample_content(1 << 20, 9));
    // Same bytes whatever the number of workers; only the stamp may differ between runs.
    auto without_time = [](nlohmann::json entries) {
        // The argument is a copy, so removing the time leaves the report intact for the checks
        // that follow.
        for (auto& entry : entries) entry.erase("time");
        return entries;
    };
    // Files over the whole-file limit are compressed in pieces that join into one stream.
    for (const DeflateSettings pieces :
         {DeflateSettings{}, DeflateSettings{.whole_file_limit = 30000, .piece_bytes = 7000}}) {
        // One thread gives the reference. The same piece sizes are used for both runs, because
        // cutting a file differently changes its compressed bytes.
        DeflateSettings serial_settings = pieces;
        serial_settings.threads = 1;
        ASSERT_TRUE(package({}, serial_settings));
        const auto serial = inspect();
        DeflateSettings parallel_settings = pieces;
        parallel_settings.threads = 8;
        // A window of 64 KiB for eight workers is smaller than `large.bin`, so the run has to go
        // on with less read ahead than the file holds.
        parallel_settings.read_ahead_bytes = 64 << 10;
        ASSERT_TRUE(package({}, parallel_settings));
        const auto parallel = inspect();
        EXPECT_TRUE(parallel["bad"].is_null());
        // Compares the order as well as the names: workers may finish in any order, but entries
        // must be written in that of the walk.
        EXPECT_EQ(names(parallel), names(serial));
        EXPECT_TRUE(without_time(parallel["entries"]) == without_time(serial["entries"]));
        for (const auto& entry : parallel["entries"]) {
            const std::string name = entry["name"];
            if (!name.ends_with('/')) {
                ASSERT_TRUE(entry["content"].get<std::string>() ==
                            kestovar::helpers::hex_text(read_file(tree() / name)))
                    << name;
            }
        }
        EXPECT_EQ(run_quietly("unzip -t " + shell_quote(archive().string())), 0);
        EXPECT_EQ(run_quietly("7zz t " + shell_quote(archive().string())), 0);
    }
}

// Small files travel to the workers in batches; wherever a batch ends, the archive is the same.
TEST_F(Packaging, BatchesOfSmallFilesWriteTheSameArchiveWhereverTheyEnd) {
    struct Planned {
        std::string name;  // a folder ends in "/"
        std::size_t size = 0;
    };
    struct Case {
        std::string what;
        std::vector<Planned> plan;
        DeflateSettings batches;
    };
    // Sizes grow by 37 bytes, from 100 for the first file to 1543 for the fortieth, so files mixed
    // up between batches would show in size as well as in content.
    const auto small = [](int count) {
        std::vector<Planned> files;
        for (int i = 0; i < count; ++i) files.push_back({"f" + std::to_string(i), 100 + 37 * std::size_t(i)});
        return files;
    };
    // Each case sets just the batch limits it is about. Sizes are chosen around the whole-file
    // limit of 30000 set below: 29999 still travels in a batch, while 30001 is compressed in
    // pieces. In the byte-limit case two files make 40000 bytes, more than the 30000 a batch may
    // hold.
    const std::vector<Case> cases = {
        {"a batch boundary at the last file", small(6), {.batch_entries = 3}},
        {"one file past a boundary", small(7), {.batch_entries = 3}},
        {"a large file between small ones",
         {{"a", 500}, {"b", 800}, {"large", 50000}, {"c", 300}, {"d", 0}},
         {.batch_entries = 4}},
        {"a large file first and last", {{"large1", 40000}, {"a", 10}, {"large2", 30001}}, {.batch_entries = 2}},
        {"the byte limit closes a batch", {{"a", 20000}, {"b", 20000}, {"c", 20000}}, {.batch_bytes = 30000}},
        {"folders inside and at the end of a batch",
         {{"d/", 0}, {"d/a", 700}, {"e/", 0}, {"e/f/", 0}},
         {.batch_entries = 3}},
        {"an empty tree", {}, {.batch_entries = 3}},
        // Each job compresses into the memory of one written before, whatever its size was.
        {"buffers of large jobs serve small ones and back",
         {{"big1", 29999}, {"a", 1}, {"b", 0}, {"large", 45000}, {"c", 3}, {"big2", 29000}, {"d", 2}},
         {.batch_entries = 1}},
        // One job in flight at a time, so the walk ends long before the last batches are queued.
        {"the last batches split once the walk has ended", small(40), {.read_ahead_bytes = 1, .batch_entries = 8}},
        {"buffers dropped past the read-ahead window",
         {{"big1", 29999}, {"a", 1}, {"big2", 20000}, {"b", 5}, {"large", 45000}, {"c", 3}},
         {.read_ahead_bytes = 25000, .batch_entries = 2}},
    };
    for (const Case& c : cases) {
        fs::remove_all(tree());
        fs::create_directories(tree());
        std::vector<std::string> expected_names;
        for (const Planned& planned : c.plan) {
            expected_names.push_back(planned.name);
            if (planned.name.ends_with('/'))
                fs::create_directories(tree() / planned.name);
            else
                write_file(tree() / planned.name, sample_content(planned.size, static_cast<unsigned>(planned.size)));
        }
        // Takes the place of the folder walk, so the order and sizes are those of the plan. A real
        // walk would list the files in whatever order the file system gives.
        const auto source = [&](const AddEntry& add) {
            for (const Planned& planned : c.plan) {
                const bool folder = planned.name.ends_with('/');
                // The ending slash only marks a folder in the plan. The entry's name is passed
                // without it, as `folder` says the same, and the report shows it with the slash
                // again.
                add({.name = folder ? planned.name.substr(0, planned.name.size() - 1) : planned.name,
                     .folder = folder,
                     .source = tree() / planned.name,
                     .size = planned.size});
            }
            return kestovar::Result<void>();
        };
        // Both archives of a case go through here, so they share the limits for whole files and
        // pieces and differ just in threads and batches.
        const auto archive_with = [&](DeflateSettings settings, const fs::path& zip) {
            settings.whole_file_limit = 30000;
            settings.piece_bytes = 7000;
            const int fd = ::open(zip.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
            EXPECT_GE(fd, 0);
            // A fixed stamp makes whole archives comparable byte for byte; with the present time,
            // two runs could differ though their content is the same.
            ZipWriter writer(fd, DosTimestamp{});
            const auto written = write_entries(source, writer, settings);
            EXPECT_TRUE(written.ok()) << c.what << ": " << written.error();
            // `finish` writes the directory at the end of the archive, so it has to come before
            // the file is closed and read back.
            EXPECT_TRUE(writer.finish().ok()) << c.what;
            ::close(fd);
            return read_file(zip);
        };
        // One thread and one file per batch is the plainest way through the code, and so the
        // reference for the others.
        DeflateSettings one_at_a_time{.threads = 1, .batch_entries = 1};
        const std::string expected = archive_with(one_at_a_time, root_ / "one-at-a-time.zip");
        DeflateSettings batched = c.batches;
        batched.threads = 4;
        // Compares entire files, headers and directory included, and not just the entries.
        EXPECT_TRUE(archive_with(batched, archive()) == expected) << c.what;
        // Equal archives could both be wrong in the same way, so the batched one is also read by
        // Python and compared with the plan and the files on disk.
        const auto report = inspect();
        EXPECT_TRUE(report["bad"].is_null()) << c.what;
        EXPECT_EQ(names(report), expected_names) << c.what;
        for (const auto& entry : report["entries"]) {
            const std::string name = entry["name"];
            if (name.ends_with('/')) continue;
            EXPECT_TRUE(entry["content"].get<std::string>() == kestovar::helpers::hex_text(read_file(tree() / name)))
                << c.what << name;
        }
    }
}

TEST_F(Packaging, AFileThatChangesWhileItIsReadInPiecesFailsTheRun) {
    // The plan is what the walk saw; the file on disk has since shrunk, grown or been replaced.
    write_file(tree() / "a.bin", sample_content(1 << 20, 1));
    write_file(tree() / "other.bin", "x");
    // The device and inode of another file serve as the identity that the walk is said to have
    // seen.
    struct stat other {};
    ASSERT_EQ(::stat((tree() / "other.bin").c_str(), &other), 0);
    struct Case {
        const char* what;
        PlannedEntry planned;
    };
    // `a.bin` has 1 MiB on disk. The plan claims 2 MiB, then half a MiB, and at last the right
    // size with another file's identity, which the size alone could not give away.
    const Case cases[] = {
        {"shrunk", {.name = "a.bin", .source = tree() / "a.bin", .size = 2 << 20}},
        {"grown", {.name = "a.bin", .source = tree() / "a.bin", .size = 1 << 19}},
        {"replaced",
         {.name = "a.bin", .source = tree() / "a.bin", .size = 1 << 20, .identity = {other.st_dev, other.st_ino}}},
    };
    for (const Case& c : cases) {
        const auto plan = [&](const AddEntry& add) {
            add(c.planned);
            return kestovar::Result<void>();
        };
        const int fd = ::open(archive().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ZipWriter writer(fd, dos_timestamp(std::chrono::system_clock::now()));
        // Even the smallest planned size, 524288, is over the limit of 100000, so every case takes
        // the way in pieces.
        const auto written = write_entries(plan, writer, {.whole_file_limit = 100000, .piece_bytes = 100000});
        ::close(fd);
        ASSERT_FALSE(written.ok()) << c.what;
        EXPECT_EQ(written.error(), "cannot read " + (tree() / "a.bin").string() + ": it changed while it was read")
            << c.what;
    }
}

TEST_F(Packaging, TheExtractionReadsThePackageBack) {
    write_file(tree() / "Content/world_template/level.dat", sample_content(100000, 5));
    write_file(tree() / "Content/skin_pack/skins.json", "{}");
    // The empty folder must survive the round trip, which it can do only through an entry of its
    // own.
    fs::create_directories(tree() / "Marketing Art");
    ASSERT_TRUE(package());
    std::ostringstream errors;
    ASSERT_TRUE(open_and_extract(archive(), root_ / "back", {}, errors).ok());
    EXPECT_EQ(listing(root_ / "back"), listing(tree()));
    EXPECT_EQ(read_file(root_ / "back/Content/world_template/level.dat"),
              read_file(tree() / "Content/world_template/level.dat"));
}

TEST_F(Packaging, ANameLongerThanTheRecordsCanHoldFailsTheArchive) {
    const int fd = ::open(archive().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ZipWriter writer(fd, dos_timestamp(std::chrono::system_clock::now()));
    ASSERT_TRUE(writer.add_folder("fine").ok());
    // The records keep the length of a name in 16 bits, so it can be 65535 at most. Writing 70000
    // there would wrap to 4464 and make the rest of the archive unreadable.
    const auto added = writer.add_folder(std::string(70000, 'd'));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.code(), ZipError::name_too_long);
    // Once an entry has failed, finishing fails too, although the folder added before was fine. An
    // archive that lacks an entry cannot pass for a complete one.
    EXPECT_FALSE(writer.finish().ok());
    ::close(fd);
}

TEST_F(Packaging, Zip64EndRecordsAppearPastTheClassicEntryCount) {
    const int fd = ::open(archive().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ZipWriter writer(fd, dos_timestamp(std::chrono::system_clock::now()));
    // The classic end record counts entries in 16 bits, up to 65535. With 70000 the true count
    // fits only in the Zip64 end record, whose signature the script looks for.
    for (int i = 0; i < 70000; ++i) ASSERT_TRUE(writer.add_folder("f" + std::to_string(i)).ok());
    ASSERT_TRUE(writer.finish().ok());
    ::close(fd);
    EXPECT_EQ(run_python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert len(z.infolist()) == 70000 and z.infolist()[-1].filename == 'f69999/'
assert b'PK\x06\x06' in open(sys.argv[1], 'rb').read()
)",
                         {archive().string()}),
              0);
    EXPECT_EQ(run_quietly("unzip -tq " + shell_quote(archive().string())), 0);
    EXPECT_EQ(run_quietly("7zz t " + shell_quote(archive().string())), 0);
}

TEST(DosTimestamp, ConvertsUtcInTwoSecondStepsWithinTheMsDosRange) {
    using namespace std::chrono;
    // Builds a UTC instant from its parts. `sys_days` carries no time zone, so the expected values
    // do not depend on where the test runs.
    const auto at = [](int year, unsigned month, unsigned day, int h, int m, int s) {
        return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{h} +
               minutes{m} + seconds{s};
    };
    struct Case {
        system_clock::time_point instant;
        std::uint16_t date;
        std::uint16_t time;
    };
    // The date holds the years since 1980 from bit 9, the month from bit 5 and the day; the time
    // holds hours from bit 11, minutes from bit 5 and half the seconds. For 2024 the year is 44,
    // and second 31 becomes 15, rounded down. Instants before 1980 or after 2107 give 1 January
    // 1980 at midnight, which is (1 << 5) | 1 and 0. The last case is the latest stamp that fits,
    // with the year at 127.
    const Case cases[] = {
        {at(2024, 5, 17, 13, 45, 31), static_cast<std::uint16_t>((44 << 9) | (5 << 5) | 17),
         static_cast<std::uint16_t>((13 << 11) | (45 << 5) | 15)},
        {at(1979, 12, 31, 23, 59, 59), (1 << 5) | 1, 0},
        {at(2108, 1, 1, 0, 0, 0), (1 << 5) | 1, 0},
        {at(2107, 12, 31, 23, 59, 58), static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31),
         static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29)},
    };
    for (const auto& [instant, date, time] : cases) {
        const auto stamp = dos_timestamp(instant);
        EXPECT_EQ(stamp.date, date);
        EXPECT_EQ(stamp.time, time);
    }
}
