// One view of an archive, bounded: what the extraction refuses before it writes anything, what a lie
// stops, which entries a kept part takes, and the copy an import keeps.
#include <fcntl.h>
#include <unistd.h>

#include "archive_copy.h"
#include "archive_limits.h"
#include "archive_reader.h"
#include "extraction_fixture.h"
#include "file_io.h"
#include "hostile_archives.h"

namespace {

namespace refusal = kestovar::zip_utils::refusal;

using kestovar::zip_utils::ZipError;

std::string not_extracting(const fs::path& archive, const std::string& why) {
    return "Not extracting " + archive.string() + ": " + why;
}

// The refusal of the reader and the limits, as the extraction would see it.
std::string refusal_of(const fs::path& archive) {
    const kestovar::helpers::FileDescriptor fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    const auto directory = kestovar::zip_utils::read_central_directory(fd.get());
    // A directory that cannot be read and one that breaks a limit come back through the same
    // string, so one comparison covers both steps. An empty string means that both passed.
    if (!directory.ok()) return directory.error();
    const auto checked = kestovar::zip_utils::check_archive_limits(directory.value());
    return checked.ok() ? "" : checked.error();
}

}  // namespace

TEST_F(Extraction, TheMeasuredHostileArchivesAreRefusedBeforeAnythingIsWritten) {
    for (const auto& hostile : hostile_archives()) {
        hostile.write(archive());
        // The ten 1 GiB entries have to fit here too: below 12,582,912 bytes on disk, the size of
        // the file gives no hint of what it would unpack to.
        EXPECT_LT(fs::file_size(archive()), 12u << 20) << hostile.name;
        EXPECT_FALSE(extract()) << hostile.name;
        EXPECT_FALSE(fs::exists(target())) << hostile.name;
        EXPECT_EQ(errors_.str(), "") << hostile.name;
        ASSERT_TRUE(failure_) << hostile.name;
        EXPECT_EQ(failure_->text, not_extracting(archive(), hostile.reason)) << hostile.name;
        EXPECT_EQ(failure_->code, hostile.code) << hostile.name;
    }
}

TEST_F(Extraction, RecordsThatDisagreeOrLieAboutTheirPlaceAreRefused) {
    const RawEntry manifest = stored_entry("manifest.json", "{}");
    const RawEntry text = stored_entry("a.txt", "aaaa");
    // A central record takes its compressed size from the data, so this copy claims 4000 bytes
    // where the local record written for `text` holds four.
    RawEntry past = text;
    past.data = std::string(4000, 'x');
    RawEntry ratio = stored_entry("x.bin", "0123");
    // 2,097,152 declared bytes over 3,000 held ones are about 699 to one. The limits judge by
    // these numbers from the directory, before anything is decoded.
    ratio.size = 2 << 20;
    ratio.data = std::string(3000, 'x');
    // The number beside a record is the index of the entry whose local offset it is given. {text,
    // 0} therefore points at the manifest's bytes, while the local record of `text`, at index 1,
    // has no central record.
    const std::vector<
        std::tuple<std::string, std::vector<RawEntry>, std::vector<std::pair<RawEntry, size_t>>, std::string, ZipError>>
        cases = {
            {"two records over the same bytes",
             {manifest, text},
             {{manifest, 0}, {text, 0}},
             refusal::overlapping_entries,
             ZipError::overlapping_entries},
            {"a record reaching past the data",
             {manifest, text},
             {{manifest, 0}, {past, 1}},
             refusal::entry_past_data,
             ZipError::entry_past_data},
            {"an entry declaring 600 times its size",
             {ratio},
             {{ratio, 0}},
             refusal::entry_ratio,
             ZipError::entry_ratio},
        };
    for (const auto& [name, entries, records, reason, code] : cases) {
        write_zip_with_records(archive(), entries, records);
        EXPECT_EQ(refusal_of(archive()), reason) << name;
        EXPECT_FALSE(extract()) << name;
        EXPECT_FALSE(fs::exists(target())) << name;
        ASSERT_TRUE(failure_) << name;
        EXPECT_EQ(failure_->code, code) << name;
    }

    // The end record counts one entry of the two its directory holds.
    write_raw_zip(archive(), {manifest, text});
    std::string bytes = read_file(archive());
    // An end record without a comment is 22 bytes long, so twelve bytes from the end is its offset
    // 10, the low byte of the total count. That falls from 2 to 1, while the count for this disk,
    // at offset 8, still says 2.
    bytes[bytes.size() - 12] = 1;
    write_file(archive(), bytes);
    EXPECT_EQ(refusal_of(archive()), refusal::damaged_directory);
}

TEST_F(Extraction, AnEntryHoldingMoreThanItDeclaresStopsTheExtractionAndTakesBackWhatItWrote) {
    fs::create_directories(target() / "kept");
    write_file(target() / "kept/mine.txt", "mine");
    RawEntry liar = deflate_entry("b/liar.bin", sample_content(1 << 20, 7));
    // The lie is downwards: 1024 declared bytes look modest in the directory, and it takes
    // decoding the 1 MiB of content to find it out.
    liar.size = 1024;
    std::vector<RawEntry> entries = {stored_entry("a/first.txt", "first"), stored_entry("kept/new.txt", "new"), liar};
    // These stand behind the liar in the archive, so the listing below also covers what comes
    // after the stop: neither their files nor the folder c/ may be left.
    for (int i = 0; i < 200; ++i) entries.push_back(stored_entry("c/after" + std::to_string(i) + ".txt", "after"));
    write_raw_zip(archive(), entries);
    EXPECT_FALSE(extract());
    // What was there before stays; nothing of the archive does.
    EXPECT_EQ(listing(target()), (std::set<std::string>{"kept/", "kept/mine.txt"}));
    ASSERT_TRUE(failure_);
    EXPECT_EQ(failure_->text, "Stopped extracting " + archive().string() +
                                  ": an entry held more than it declared; everything extracted was removed");
    EXPECT_EQ(failure_->code, ZipError::over_declared_size);
}

TEST_F(Extraction, OnlyTheEntriesBelowThePrefixWithoutTheLeftOutTextsAreTaken) {
    // `WX/other` shares the letter of the prefix but not its slash. `W/../escape.txt` passes the
    // prefix by its text, yet is `../escape.txt` once `W/` is cut off.
    write_raw_zip(archive(), {stored_entry("W/manifest.json", "m"), stored_entry("W/db/CURRENT", "c"),
                              stored_entry("W/behavior_packs/B/manifest.json", "b"), stored_entry("WX/other", "o"),
                              stored_entry("W/../escape.txt", "e"), stored_entry("top.txt", "t")});
    ASSERT_TRUE(extract({.path_to_replace = "W/", .entries_below = "W/", .left_out = {"behavior_packs/"}}));
    EXPECT_EQ(listing(target()), (std::set<std::string>{"manifest.json", "db/", "db/CURRENT"}));
    fs::remove_all(target());
    ASSERT_TRUE(extract({.path_to_replace = "W/", .entries_below = "W/", .left_out = {"db/"}}));
    EXPECT_EQ(listing(target()), (std::set<std::string>{"manifest.json", "behavior_packs/", "behavior_packs/B/",
                                                        "behavior_packs/B/manifest.json"}));
    // The target is `out` below the root, so a followed `../` would have put the file here.
    EXPECT_FALSE(fs::exists(root_ / "escape.txt"));
}

TEST_F(Extraction, AKeptCopyIsTheArchiveByteForByteOrNothing) {
    write_raw_zip(archive(), {deflate_entry("a.txt", sample_content(300000, 2)), stored_entry("b.txt", "b")});
    const fs::path kept = root_ / "kept.zip";
    ASSERT_TRUE(kestovar::zip_utils::copy_archive(archive(), kept).ok());
    EXPECT_EQ(read_file(kept), read_file(archive()));

    const fs::path refused = root_ / "refused.zip";
    for (const auto& hostile : hostile_archives()) {
        hostile.write(archive());
        const auto copied = kestovar::zip_utils::copy_archive(archive(), refused);
        EXPECT_FALSE(copied.ok()) << hostile.name;
        if (!copied.ok()) {
            EXPECT_EQ(copied.error(), hostile.reason);
            EXPECT_EQ(copied.code(), hostile.code) << hostile.name;
        }
    }
    // The listing covers the whole root, so neither refused.zip nor a partial copy under another
    // name may remain after the refusals.
    EXPECT_EQ(listing(root_), (std::set<std::string>{"in.zip", "kept.zip"}));
}
