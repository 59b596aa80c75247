/*
 * Runs extraction end to end: a test builds an archive with Python, a command-line tool or raw
 * entry records, extracts it into the target folder and compares what is on disk with what went
 * in. The fixture carries the state between these steps: the archive and target paths, the failure
 * of the last extraction and the collected messages. Two outcomes are kept apart throughout: a
 * problem that fails the whole archive and takes back what was written, and a single entry that is
 * passed over while the rest extracts. Tests that need the list of passed-over entries call
 * open_and_extract directly instead of the fixture's extract.
 */
#include <climits>

#include "extraction_fixture.h"

TEST_F(Extraction, EveryMethodExtractsByteForByte) {
    const std::string content = sample_content(300000, 1);
    write_file(root_ / "content.bin", content);
    // The script gets the content path as sys.argv[2] and packs the very bytes the test compares
    // afterwards, once per method.
    python_zip(R"(
data = open(sys.argv[2], 'rb').read()
with zipfile.ZipFile(out, 'w') as z:
    for name, method in [('stored', zipfile.ZIP_STORED), ('deflate', zipfile.ZIP_DEFLATED),
                         ('bzip2', zipfile.ZIP_BZIP2), ('lzma-eos', zipfile.ZIP_LZMA)]:
        z.writestr(name + '.bin', data, compress_type=method)
)",
               {(root_ / "content.bin").string()});
    ASSERT_TRUE(extract());
    for (const char* name : {"stored.bin", "deflate.bin", "bzip2.bin", "lzma-eos.bin"}) {
        EXPECT_EQ(read_file(target() / name), content) << name;
    }

    // The second archive is put together from raw entries and uses file names the first did not,
    // so leftovers of the first extraction cannot satisfy these checks. The empty zstd entry
    // covers a compressed stream that yields no bytes.
    write_raw_zip(archive(), {lzma_entry("lzma.bin", content), xz_entry("xz.bin", content),
                              zstd_entry("zstd.bin", content), zstd_entry("empty.bin", "")});
    ASSERT_TRUE(extract());
    for (const char* name : {"lzma.bin", "xz.bin", "zstd.bin"}) EXPECT_EQ(read_file(target() / name), content) << name;
    EXPECT_TRUE(fs::is_regular_file(target() / "empty.bin"));
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(Extraction, ArchivesOfTheSevenZipToolExtract) {
    const std::string content = sample_content(200000, 2);
    write_file(root_ / "src/dir/data.bin", content);
    for (const char* method : {"LZMA", "XZ", "BZip2", "Deflate", "Copy"}) {
        // The tool's "a" command adds to an archive that exists, so the old file goes first and
        // each pass tests one method alone.
        fs::remove(archive());
        // Changing into src first makes the stored names relative, such as dir/data.bin, which is
        // where the check below looks for them.
        ASSERT_EQ(run_quietly("cd " + shell_quote((root_ / "src").string()) + " && 7zz a -tzip -mm=" + method + " " +
                              shell_quote(archive().string()) + " dir"),
                  0);
        // Without this, the output of the previous method could pass for that of the current one.
        fs::remove_all(target());
        ASSERT_TRUE(extract()) << method;
        EXPECT_EQ(read_file(target() / "dir/data.bin"), content) << method;
    }
}

TEST_F(Extraction, AnEncryptedEntryStopsItAndAnUnknownMethodIsLeftOutAndNamed) {
    using kestovar::zip_utils::LeftOutReason;
    using kestovar::zip_utils::ZipError;
    write_file(root_ / "src/plain.txt", "plain");
    write_file(root_ / "src/secret.txt", "secret");
    // The second zip call adds to the archive of the first, giving one file with a plain entry
    // followed by an encrypted one.
    ASSERT_EQ(
        run_quietly("cd " + shell_quote((root_ / "src").string()) + " && zip -q " + shell_quote(archive().string()) +
                    " plain.txt && zip -q -P pw " + shell_quote(archive().string()) + " secret.txt"),
        0);
    ASSERT_FALSE(extract());
    EXPECT_EQ(failure_->code, ZipError::encrypted);
    EXPECT_EQ(failure_->values.at("entry"), "secret.txt");
    // Even plain.txt, which needs no password, must not be there: encryption fails the archive as
    // a whole.
    EXPECT_FALSE(fs::exists(target()));

    write_file(root_ / "src/big.txt", std::string(100000, 'x'));
    // Adding to the old archive would keep secret.txt in it, and its encryption would stop this
    // extraction too.
    fs::remove(archive());
    ASSERT_EQ(run_quietly("cd " + shell_quote((root_ / "src").string()) + " && 7zz a -tzip -mm=PPMd " +
                          shell_quote(archive().string()) + " big.txt plain.txt"),
              0);
    std::vector<kestovar::zip_utils::LeftOutEntry> left_out;
    // An unknown method, unlike encryption, leaves the result ok and only adds to left_out.
    // Exactly one entry may land there, so the test relies on the tool packing the repetitive
    // big.txt with PPMd but the five bytes of plain.txt in a method the extractor knows.
    ASSERT_TRUE(open_and_extract(archive(), target(), {}, errors_, &left_out).ok());
    EXPECT_FALSE(fs::exists(target() / "big.txt"));
    ASSERT_EQ(left_out.size(), 1u);
    EXPECT_EQ(left_out[0].name, "big.txt");
    EXPECT_EQ(left_out[0].reason, LeftOutReason::unknown_method);
}

TEST_F(Extraction, Zip64ArchivesExtract) {
    // Lowered limits make the writer use the Zip64 fields and end records without gigabytes of data.
    python_zip(R"(
zipfile.ZIP64_LIMIT = 100
zipfile.ZIP_FILECOUNT_LIMIT = 5
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    with z.open('forced/zip64.txt', 'w', force_zip64=True) as f:
        f.write(b'zip64 sizes' * 1000)
    for i in range(20):
        z.writestr('many/%d' % i, b'%d' % i * 50)
raw = open(out, 'rb').read()
assert b'PK\x06\x06' in raw and b'PK\x06\x07' in raw
)");
    // The script has already asserted that the Zip64 end record and its locator are in the file,
    // so this cannot pass on an ordinary ZIP. The 21 entries exceed the lowered count limit of 5.
    ASSERT_TRUE(extract());
    EXPECT_EQ(read_file(target() / "forced/zip64.txt"), [] {
        std::string text;
        for (int i = 0; i < 1000; ++i) text += "zip64 sizes";
        return text;
    }());
    // Python applies % and * from left to right, so entry 19 holds "19" repeated 50 times: 2 * 50
    // = 100 bytes.
    EXPECT_EQ(read_file(target() / "many/19").size(), 100u);
}

TEST_F(Extraction, NamesInCodePage437AndUtf8AreDecoded) {
    // The name is written as plain ASCII, for which Python sets no UTF-8 flag, and then X is
    // swapped for byte 0x82, which is é in code page 437. One byte replaces one byte, so lengths
    // and offsets in the archive stay right, and the replacement reaches both the local header and
    // the directory record.
    python_zip(R"(
with zipfile.ZipFile(out, 'w') as z:
    z.writestr('cafX.txt', b'cp437')
    z.writestr('na\u00efve/\u65e5\u672c.txt', b'utf8')
raw = open(out, 'rb').read().replace(b'cafX.txt', b'caf\x82.txt')
open(out, 'wb').write(raw)
)");
    ASSERT_TRUE(extract());
    // The code page byte 0x82 has to arrive on disk as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(read_file(target() / "caf\xC3\xA9.txt"), "cp437");
    EXPECT_EQ(read_file(target() / "na\xC3\xAFve/\xE6\x97\xA5\xE6\x9C\xAC.txt"), "utf8");
}

TEST_F(Extraction, ADamagedEntryStopsItNamingTheEntryAndLeavesNothing) {
    using kestovar::zip_utils::ZipError;
    const std::string content = sample_content(100000, 3);
    auto bad_crc = stored_entry("bad_crc.bin", content);
    // A stored entry has no decoder that could object, so a changed byte shows only in the
    // checksum.
    bad_crc.data[50000] = static_cast<char>(bad_crc.data[50000] ^ 0x55);
    auto bad_deflate = deflate_entry("bad.deflate", content);
    // A flipped byte in a Deflate stream may break the decoding or merely give wrong output, so
    // the table below expects no particular cause.
    bad_deflate.data[bad_deflate.data.size() / 2] ^= 0x55;
    auto bad_zstd = zstd_entry("bad.zst", content);
    // Here the data stays intact and the recorded checksum is wrong, which must count as damage
    // just the same.
    bad_zstd.crc ^= 1;
    auto cut_short = deflate_entry("cut.deflate", content);
    cut_short.data.resize(cut_short.data.size() / 2);
    // The second member is the text expected right after "is damaged: "; an empty one accepts
    // whatever cause follows.
    const std::pair<RawEntry, std::string> cases[] = {
        {bad_crc, "CRC error"},
        {bad_deflate, ""},
        {bad_zstd, "CRC error"},
        {cut_short, "Premature end of file"},
    };
    for (const auto& [damaged, why] : cases) {
        fs::remove_all(target());
        // With intact entries on both sides, before.txt may already be written when the damage is
        // found, so the check for a missing target covers the removal of good files too.
        write_raw_zip(archive(), {stored_entry("before.txt", "before"), damaged, stored_entry("after.txt", "after")});
        ASSERT_FALSE(extract()) << damaged.name;
        EXPECT_EQ(failure_->code, ZipError::damaged_entry) << damaged.name;
        EXPECT_EQ(failure_->values.at("entry"), damaged.name);
        EXPECT_NE(failure_->text.find("the entry " + damaged.name + " is damaged: " + why), std::string::npos)
            << failure_->text;
        EXPECT_FALSE(fs::exists(target())) << damaged.name;
    }

    // What the target held before stays; only what the extraction wrote goes.
    write_file(target() / "mine.txt", "mine");
    // The target now holds a file of its own, so removing the whole folder would be wrong:
    // before.txt has to go and mine.txt has to stay.
    write_raw_zip(archive(), {stored_entry("before.txt", "before"), bad_crc});
    ASSERT_FALSE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"mine.txt"}));
}

TEST_F(Extraction, ALocalHeaderNamingAnotherMethodIsADamagedEntry) {
    using kestovar::zip_utils::ZipError;
    write_raw_zip(archive(), {deflate_entry("packed.txt", sample_content(5000, 9))});
    // The first local header starts at offset 0 with four bytes of signature, two of version and
    // two of flags, so its method sits at bytes 8 and 9, low byte first. The directory record
    // further back keeps 8, and the two then disagree.
    std::string bytes = read_file(archive());
    bytes[8] = 0;  // the local header's method: stored, where the directory says Deflate
    bytes[9] = 0;
    write_file(archive(), bytes);
    ASSERT_FALSE(extract());
    EXPECT_EQ(failure_->code, ZipError::damaged_entry);
    EXPECT_NE(failure_->text.find("its local header names compression method 0, its directory record 8"),
              std::string::npos)
        << failure_->text;
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(Extraction, WhatIsNoReadableArchiveAnswersFalseAndIsKept) {
    using kestovar::zip_utils::ZipError;
    write_raw_zip(archive(), {stored_entry("a.txt", sample_content(5000, 4))});
    const std::string whole = read_file(archive());
    // An end record without a comment takes 22 bytes, so cutting 30 removes it whole along with
    // the last 8 bytes before it, and nothing is left to find the directory by.
    const std::pair<std::string, ZipError> cases[] = {
        {"this is not a zip archive", ZipError::not_an_archive},
        {"", ZipError::not_an_archive},
        {whole.substr(0, whole.size() - 30), ZipError::not_an_archive},
    };
    for (const auto& [bytes, code] : cases) {
        write_file(archive(), bytes);
        // Deletion is asked for in each case, yet the archive must survive, since it is deleted
        // only after a successful extraction.
        EXPECT_FALSE(extract({.delete_file = true})) << bytes.size();
        EXPECT_TRUE(fs::exists(archive())) << bytes.size();
        EXPECT_FALSE(fs::exists(target())) << bytes.size();
        // Stops the test before the lines below read through an empty failure_.
        ASSERT_TRUE(failure_) << bytes.size();
        EXPECT_EQ(failure_->text, "Not extracting " + archive().string() + ": it is not a ZIP archive") << bytes.size();
        EXPECT_EQ(failure_->code, code) << bytes.size();
        EXPECT_EQ(errors_.str(), "") << bytes.size();
    }

    // What cannot be opened fails with the errno of the open.
    EXPECT_FALSE(extract({}, root_ / "missing.zip"));
    ASSERT_TRUE(failure_);
    // The code is compared with a portable condition, so it need not belong to the same category
    // to match.
    EXPECT_EQ(failure_->code, std::errc::no_such_file_or_directory);
}

TEST_F(Extraction, AnEmptyArchiveAnswersTrueCreatesNothingAndIsDeleted) {
    // An archive without entries is still valid, so it counts as success and is deleted as asked.
    // The target folder does not appear, because there is nothing to put in it.
    write_raw_zip(archive(), {});
    EXPECT_TRUE(extract({.delete_file = true}));
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_FALSE(fs::exists(archive()));
}

TEST_F(Extraction, MacLeftoversAreLeftOut) {
    // The "._" prefix marks a leftover only below a folder: a/._b.png is dropped, while ._top.png
    // at the top level is kept.
    write_raw_zip(archive(), {stored_entry("__MACOSX/._a.png", "x"), stored_entry("a/._b.png", "x"),
                              stored_entry("a/.DS_Store", "x"), stored_entry("._top.png", "kept"),
                              stored_entry("a/b.png", "kept")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"._top.png", "a/", "a/b.png"}));
}

TEST_F(Extraction, FolderEntriesAndMissingFoldersAreCreated) {
    // Backslashes separate folders just as slashes do, and a name ending in either is a folder. No
    // entry names deep/, deep/er/ or win/sub/, so these must come from the files inside them.
    write_raw_zip(archive(), {stored_entry("empty/", ""), stored_entry("win\\folder\\", ""),
                              stored_entry("deep/er/file.txt", "f"), stored_entry("win\\sub\\x.txt", "w")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"empty/", "win/", "win/folder/", "win/sub/", "win/sub/x.txt",
                                                        "deep/", "deep/er/", "deep/er/file.txt"}));
}

TEST_F(Extraction, PrefixStripAndPackRelocationRewriteNames) {
    write_raw_zip(archive(), {stored_entry("Content/world_template/db/CURRENT", "c"),
                              stored_entry("Other/Content/world_template/x", "x"),
                              stored_entry("Addon/BP/manifest.json", "bp"), stored_entry("Addon/RP/icon.png", "rp")});
    // The prefix is stripped only at the start of a name: Content/world_template/db/CURRENT
    // becomes db/CURRENT, while the same text after Other/ stays.
    ASSERT_TRUE(extract({.path_to_replace = "Content/world_template/"}));
    EXPECT_EQ(read_file(target() / "db/CURRENT"), "c");
    EXPECT_EQ(read_file(target() / "Other/Content/world_template/x"), "x");
    EXPECT_EQ(read_file(target() / "Addon/BP/manifest.json"), "bp");

    // The first extraction wrote the Addon files under their plain names; clearing them leaves
    // only relocated files to check.
    fs::remove_all(target());
    ASSERT_TRUE(extract({.relocate = true, .bp_folder_name = "BP", .rp_folder_name = "RP"}));
    EXPECT_EQ(read_file(target() / "Addon/behavior_packs/BP/manifest.json"), "bp");
    EXPECT_EQ(read_file(target() / "Addon/resource_packs/RP/icon.png"), "rp");
}

TEST_F(Extraction, HostileNamesNeverLandOutsideTheTarget) {
    // The absolute path points into the test's own root, so a stray write would show up in the
    // listing below.
    const std::string absolute = (root_ / "abs.txt").string();
    struct Case {
        std::vector<RawEntry> entries;
        ExtractOptions options;
    };
    // For a link entry the content is the link's target and the mode 0120777 gives its type. Were
    // it created, link/x.txt would be written through it into the folder above the target.
    auto link = stored_entry("link", "../");
    link.unix_mode = 0120777;
    // In the last three cases the names do no harm as they stand; the ".." comes from the options.
    // Judging a name before it is rewritten would therefore not be enough.
    const Case cases[] = {
        {{stored_entry("../x.txt", "x")}, {}},
        {{stored_entry("a/../../x.txt", "x")}, {}},
        {{stored_entry(absolute, "x")}, {}},
        {{stored_entry("C:\\x.txt", "x")}, {}},
        {{stored_entry("..\\x.txt", "x")}, {}},
        {{link, stored_entry("link/x.txt", "x")}, {}},
        {{stored_entry("a/b.txt", "x")}, {.relocate = true, .bp_folder_name = "../../.."}},
        {{stored_entry("a/..x", "x")}, {.relocate = true, .bp_folder_name = ".."}},
        {{stored_entry("..x/y", "x")}, {.path_to_replace = "..x", .relocate = true, .bp_folder_name = "/.."}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto entries = cases[i].entries;
        // A harmless entry at the end shows that extraction went on after the bad name instead of
        // stopping there.
        entries.push_back(stored_entry("safe.txt", "safe"));
        write_raw_zip(archive(), entries);
        // A path such as out/../x.txt resolves only if out exists, so creating it first lets an
        // escape really land where the listing can see it, rather than fail for want of a folder.
        fs::create_directories(target());
        ASSERT_TRUE(extract(cases[i].options)) << "case " << i;
        EXPECT_EQ(read_file(target() / "safe.txt"), "safe") << "case " << i;
        // The whole root is listed, not just the target: apart from the archive itself, everything
        // must lie below out/.
        for (const auto& name : listing(root_)) {
            EXPECT_TRUE(name == "in.zip" || name.starts_with("out/")) << "case " << i << " wrote " << name;
        }
        fs::remove_all(target());
    }
}

TEST_F(Extraction, ALinkAlreadyInTheTargetIsNotFollowed) {
    fs::create_directories(root_ / "elsewhere");
    fs::create_directories(target());
    // The target already contains a link under the name an entry uses as its folder; following it
    // would put evil.txt into elsewhere.
    fs::create_directory_symlink(root_ / "elsewhere", target() / "pack");
    write_raw_zip(archive(), {stored_entry("pack/evil.txt", "x"), stored_entry("ok.txt", "ok")});
    ASSERT_TRUE(extract());
    EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
    EXPECT_EQ(read_file(target() / "ok.txt"), "ok");
    // The refusal is reported as a failure to create that one file, and the extraction as a whole
    // still succeeds.
    EXPECT_NE(errors_.str().find("Error creating file " + (target() / "pack/evil.txt").string()), std::string::npos);
}

TEST_F(Extraction, AnEntryThatCannotBeCreatedIsReportedAndTheRestExtracts) {
    // Once "a" exists as a file it cannot also be the folder that a/b.txt needs.
    write_raw_zip(archive(), {stored_entry("a", "file"), stored_entry("a/b.txt", "x"), stored_entry("c.txt", "c")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(read_file(target() / "c.txt"), "c");
    const std::string errors = errors_.str();
    // One blocked entry gives two messages: first for the parent folder that could not be made,
    // then for the file itself.
    EXPECT_NE(errors.find("Error creating parent directory " + (target() / "a").string() + ": "), std::string::npos);
    EXPECT_NE(errors.find("Error creating file " + (target() / "a/b.txt").string() + ": "), std::string::npos);
}

TEST_F(Extraction, TheArchiveIsDeletedOnlyWhenAsked) {
    write_raw_zip(archive(), {stored_entry("a.txt", "a")});
    ASSERT_TRUE(extract({.delete_file = false}));
    EXPECT_TRUE(fs::exists(archive()));
    // The target still holds a.txt from the first run, so this also extracts over an existing
    // file.
    ASSERT_TRUE(extract({.delete_file = true}));
    EXPECT_FALSE(fs::exists(archive()));
}

TEST_F(Extraction, SampleContentExtractsAsPythonReadsIt) {
    const fs::path samples = fs::path(KESTOVAR_SOURCE_DIR) / "../shared/fixtures/samples";
    if (!fs::exists(samples)) GTEST_SKIP() << "shared fixtures are absent at " << samples;
    for (const char* name :
         {"SampleParkourWorld.mcworld", "mclive2022.mcaddon", "ParticlesExamples1.19.mcpack", "skins.mcpack"}) {
        fs::remove_all(target());
        ASSERT_TRUE(extract({}, samples / name)) << name;
        // Python checks every extracted file against its own reading of the archive.
        ASSERT_EQ(run_python(R"(
import sys, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
for info in z.infolist():
    if info.is_dir() or '__MACOSX/' in info.filename or '/._' in info.filename or '.DS_Store' in info.filename:
        continue
    if open(os.path.join(sys.argv[2], info.filename), 'rb').read() != z.read(info):
        sys.exit('differs: ' + info.filename)
)",
                             {(samples / name).string(), target().string()}),
                  0)
            << name;
    }
}

TEST_F(Extraction, ManyEntriesExtractWithTheirMessagesInArchiveOrder) {
    std::vector<RawEntry> entries;
    std::string expected_errors;
    for (int i = 0; i < 600; ++i) {
        // The remainders by 13 and 5 spread the files over 65 folder pairs, so many entries share
        // parents that have to be created on the way.
        const std::string name = "d" + std::to_string(i % 13) + "/e" + std::to_string(i % 5) + "/f" + std::to_string(i);
        // This hits 0, 97, 194 and so on up to 582: seven refused names scattered among the good
        // ones, whose messages are collected here in archive order.
        if (i % 97 == 0) {
            entries.push_back(stored_entry("../escape" + std::to_string(i), "x"));
            expected_errors +=
                "Skipping entry ../escape" + std::to_string(i) + ": its name leads outside the target folder\n";
            continue;
        }
        // Stored entries contain their own name, so content that ended up in the wrong file would
        // be noticed. The deflated ones differ in size and so in the work they take.
        entries.push_back(i % 2 == 0 ? deflate_entry(name, sample_content(3000 + i, i)) : stored_entry(name, name));
    }
    write_raw_zip(archive(), entries);
    ASSERT_TRUE(extract());
    // Comparing the whole text checks the order of the messages and also that no others were
    // written.
    EXPECT_EQ(errors_.str(), expected_errors);
    for (int i = 1; i < 600; i += 2) {
        const std::string name = "d" + std::to_string(i % 13) + "/e" + std::to_string(i % 5) + "/f" + std::to_string(i);
        if (i % 97 == 0) continue;
        ASSERT_EQ(read_file(target() / name), name);
    }
    // Entry 2 stands for the deflated half: its size is 3000 + 2 and its seed is 2.
    EXPECT_EQ(read_file(target() / "d2/e2/f2"), sample_content(3002, 2));

    // Damaged entries among several workers: one of them is named, and nothing stays.
    fs::remove_all(target());
    // Each pass of the loop above added exactly one entry, refused names included, so an index
    // here equals the number in the name. Neither 505 nor 101 is a multiple of 97, so both are
    // entries that really get extracted.
    entries[505].crc ^= 1;
    entries[101].crc ^= 1;
    write_raw_zip(archive(), entries);
    ASSERT_FALSE(extract());
    const std::string named = failure_->values.at("entry");
    EXPECT_TRUE(named == entries[101].name || named == entries[505].name) << named;
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(Extraction, EntriesThatMeetOnDiskAreWrittenInArchiveOrder) {
    std::vector<RawEntry> entries;
    // Each name occurs four times: f7 is written by entries 7, 57, 107 and 157, and the last must
    // win, so the file ends up holding "157", which is 150 + 7.
    for (int i = 0; i < 200; ++i) entries.push_back(stored_entry("f" + std::to_string(i % 50), std::to_string(i)));
    // This needs f7 as a folder. Handled too early, it would create that folder and block the
    // files named f7; in archive order it is the one that fails.
    entries.push_back(stored_entry("f7/inside.txt", "x"));
    write_raw_zip(archive(), entries);
    ASSERT_TRUE(extract());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(read_file(target() / ("f" + std::to_string(i))), std::to_string(150 + i));
    EXPECT_NE(errors_.str().find("Error creating parent directory " + (target() / "f7").string()), std::string::npos);
}

TEST_F(Extraction, EntriesPassedOverAreToldWithTheirReason) {
    using kestovar::zip_utils::LeftOutReason;
    using namespace std::string_literals;
    // Each round adds 201 bytes. With a PATH_MAX of 4096, 21 rounds give 4221, past the limit,
    // while each folder name stays at 200 bytes, so it is the path as a whole that is too long.
    std::string long_name;
    while (long_name.size() < PATH_MAX) long_name += std::string(200, 'd') + "/";
    long_name += "x.txt";
    auto link = stored_entry("link", "elsewhere");
    link.unix_mode = 0120777;
    struct Case {
        std::string name;
        std::string told;  // as the reply names it
        LeftOutReason reason;
    };
    // The s suffix keeps the NUL inside the string, which would otherwise end after "a". The
    // literal before "exe" is split because a hex escape takes in as many hex digits as follow,
    // and the "e" would become part of \xAE.
    const Case cases[] = {
        {"a\0b.txt"s, "a\\x00b.txt", LeftOutReason::nul},
        {"line\nbreak.png", "line\nbreak.png", LeftOutReason::control_characters},
        {"esc\x1b[31m.png", "esc\x1b[31m.png", LeftOutReason::control_characters},
        {"bell\a.png", "bell\a.png", LeftOutReason::control_characters},
        {"del\x7f.png", "del\x7f.png", LeftOutReason::control_characters},
        {"gnp.\xE2\x80\xAE"
         "exe",
         "gnp.\xE2\x80\xAE"
         "exe",
         LeftOutReason::control_characters},
        {"../x.txt", "../x.txt", LeftOutReason::leads_outside},
        {long_name, long_name, LeftOutReason::path_too_long},
        {"link", "link", LeftOutReason::link},
    };
    std::vector<RawEntry> entries;
    for (const auto& c : cases) {
        // The link entry was prepared above, as it needs its mode as well as a name.
        if (c.reason == LeftOutReason::link) {
            entries.push_back(link);
            continue;
        }
        entries.push_back(stored_entry(c.name, "x"));
        // The UTF-8 flag, so that the override reads as one character.
        entries.back().flags |= 0x0800;
    }
    entries.push_back(stored_entry("safe.txt", "safe"));
    write_raw_zip(archive(), entries);
    std::vector<kestovar::zip_utils::LeftOutEntry> left_out;
    ASSERT_TRUE(open_and_extract(archive(), target(), {}, errors_, &left_out).ok());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"safe.txt"}));
    // The only good entry is missing from this list, and the loop below relies on the rest
    // standing in archive order.
    ASSERT_EQ(left_out.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The reply gives control characters as they are and spells out only the NUL, whereas the
        // log lines checked below have them escaped.
        EXPECT_EQ(left_out[i].name, cases[i].told) << "case " << i;
        EXPECT_EQ(left_out[i].reason, cases[i].reason) << "case " << i;
    }
    EXPECT_NE(errors_.str().find("Skipping entry line\\x0Abreak.png: its name holds control characters"),
              std::string::npos);
    // The log shows an override written out, not acting on the line.
    EXPECT_NE(errors_.str().find("Skipping entry gnp.\\u{202E}exe: its name holds control characters"),
              std::string::npos);
}

TEST_F(Extraction, NamesAreSelectedAndRewrittenAsTheyResolve) {
    // Zipping "." makes names such as "./RP/manifest.json": the analysis reads them as "RP/manifest.json".
    write_raw_zip(archive(), {stored_entry("./RP/manifest.json", "m"), stored_entry("RP//texts/./en_US.lang", "t"),
                              stored_entry("./B BP/manifest.json", "b"), stored_entry("./", ""),
                              stored_entry("outside RP/x.txt", "x")});
    // Names are resolved before the options apply: RP//texts/./en_US.lang becomes
    // RP/texts/en_US.lang, passes the selection and loses its prefix. "outside RP/x.txt" contains
    // RP/ but does not begin with it, so it is not selected, and "./" resolves to nothing that
    // could be created.
    ASSERT_TRUE(extract({.path_to_replace = "RP/", .entries_below = "RP/", .left_out_folders = {"B BP/"}}));
    EXPECT_EQ(listing(target()), (std::set<std::string>{"manifest.json", "texts/", "texts/en_US.lang"}));
    EXPECT_EQ(read_file(target() / "texts/en_US.lang"), "t");
}

TEST_F(Extraction, AStepBackInsideANameIsPassedOver) {
    // The analysis read the first manifest and left the second pack out; neither may be undone on disk.
    write_raw_zip(archive(),
                  {stored_entry("BP/manifest.json", "analysed"), stored_entry("BP/x/../manifest.json", "hidden"),
                   stored_entry("BP/a\\..\\b.txt", "b"), stored_entry("BP2/manifest.json", "left out"),
                   stored_entry("BP/../BP2/scripts/main.js", "slipped in")});
    std::vector<kestovar::zip_utils::LeftOutEntry> left_out;
    // Resolved, BP/x/../manifest.json would replace the first manifest, and
    // BP/../BP2/scripts/main.js would fill a folder the caller excluded. Names with a step back
    // are therefore refused, not resolved.
    ASSERT_TRUE(open_and_extract(archive(), target(), {.left_out_folders = {"BP2/"}}, errors_, &left_out).ok());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"BP/", "BP/manifest.json"}));
    EXPECT_EQ(read_file(target() / "BP/manifest.json"), "analysed");
    // Only the three names with ".." are told; BP2/manifest.json was left out at the caller's wish
    // and is not listed. The reason is leads_outside even though these names would resolve to
    // places inside the target.
    ASSERT_EQ(left_out.size(), 3u);
    for (const auto& entry : left_out)
        EXPECT_EQ(entry.reason, kestovar::zip_utils::LeftOutReason::leads_outside) << entry.name;
    // The name is told with its backslashes already turned into slashes.
    EXPECT_EQ(left_out[1].name, "BP/a/../b.txt");
}

TEST_F(Extraction, LeftOutFoldersAreNotExtracted) {
    write_raw_zip(archive(), {stored_entry("A BP/manifest.json", "a"), stored_entry("B BP/manifest.json", "b"),
                              stored_entry("B BP/texts/en_US.lang", "b"), stored_entry("MyB BP/manifest.json", "m"),
                              stored_entry("deep/B BP/manifest.json", "d")});
    // The folder is matched from the start of the name and up to its slash, so "MyB BP/" and
    // "deep/B BP/" both stay although they contain the same text.
    ASSERT_TRUE(extract({.left_out_folders = {"B BP/"}}));
    EXPECT_EQ(listing(target()),
              (std::set<std::string>{"A BP/", "A BP/manifest.json", "MyB BP/", "MyB BP/manifest.json", "deep/",
                                     "deep/B BP/", "deep/B BP/manifest.json"}));
    // Leaving out a folder on request is not a problem to report, so no message is written.
    EXPECT_EQ(errors_.str(), "");
}
