#include "fs_listing.h"
#include "fs_records.h"
#include "plugin_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>

namespace kestovar::shell::testing {
namespace {

namespace fs = std::filesystem;

using Named = std::vector<std::pair<std::string, char>>;

struct Laid {
    std::string name;
    unsigned char type = DT_REG;
    std::int64_t next = 0;  // the position of the record after it
};

// Records laid out as getdents64 gives them: header, name and NUL, each padded to 8 bytes.
std::string records_of(const std::vector<Laid>& entries) {
    std::string records;
    for (const Laid& entry : entries) {
        const std::size_t name_at = offsetof(struct dirent64, d_name);
        const auto length = static_cast<unsigned short>((name_at + entry.name.size() + 1 + 7) / 8 * 8);
        std::string record(length, '\0');
        std::memcpy(record.data() + offsetof(struct dirent64, d_reclen), &length, sizeof length);
        std::memcpy(record.data() + offsetof(struct dirent64, d_off), &entry.next, sizeof entry.next);
        record[offsetof(struct dirent64, d_type)] = static_cast<char>(entry.type);
        std::memcpy(record.data() + name_at, entry.name.data(), entry.name.size());
        records += record;
    }
    return records;
}

// Names that share long beginnings, end at the edges of the 16 bytes compared first, or differ only in bytes past
// them or above 0x7f, in an order the folder does not keep.
std::vector<std::string> awkward_names(std::size_t count) {
    const std::vector<std::string> beginnings = {"",
                                                 "a",
                                                 "entry-",
                                                 "abcdefgh",
                                                 "abcdefghijklmno",
                                                 "abcdefghijklmnop",
                                                 "abcdefghijklmnopq",
                                                 "a long shared beginning of forty bytes, ",
                                                 "\u00e9t\u00e9 ",
                                                 "Zebra"};
    const std::vector<std::string> pieces = {"0", "1", "9", "10", "z", "~", " ", "\u00fc", "\U0001F3A8", ".json"};
    std::mt19937 random(7);
    std::vector<std::string> names;
    while (names.size() < count) {
        std::string name = beginnings[random() % beginnings.size()];
        for (std::size_t n = random() % 6; n > 0; --n) name += pieces[random() % pieces.size()];
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

class ListingTest : public PluginHarness {
protected:
    const fs::path folder = app_data() / "listed";
    std::size_t left_out = 0;

    Result<std::string> list(std::size_t read_bytes = listing_read_bytes) {
        return list_folder(
            folder, [this] { ++left_out; }, read_bytes);
    }
};

// Where the folder's file system keeps a large folder in hash order (ext4), it is read in ranges at once; a
// small one, or one elsewhere, is read in turn with the next buffer read ahead.
TEST_F(ListingTest, AFolderReadInManyBuffersListsAsInOne) {
    struct Case {
        std::size_t count;
        bool in_ranges_on_ext4;
    };
    for (const Case c : {Case{40, false}, Case{3000, true}}) {
        fs::remove_all(folder);
        std::vector<std::string> names = awkward_names(c.count);
        for (const std::string& name : names) write(folder / name, "");
        std::sort(names.begin(), names.end());
        Named expected;
        for (const std::string& name : names) expected.push_back({name, 'f'});
        // A few records a read, a few dozen, and the whole folder at once.
        for (const std::size_t read_bytes : {std::size_t{512}, std::size_t{4096}, listing_read_bytes}) {
            const Result<std::string> listing = list(read_bytes);
            ASSERT_TRUE(listing.ok()) << listing.error();
            EXPECT_EQ(listing.value(), compact_listing(expected))
                << c.count << " entries, " << read_bytes << " bytes a read";
        }
        const helpers::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct statfs system {};
        ASSERT_EQ(::fstatfs(opened.get(), &system), 0);
        if (system.f_type == EXT4_SUPER_MAGIC)
            EXPECT_EQ(!hash_order_ranges(opened.get(), 512, 4).empty(), c.in_ranges_on_ext4) << c.count;
        else
            std::cout << "the temporary folder is not on ext4: every listing here was read in turn\n";
    }
}

// Records at positions 10, 20, 20 (names of one hash), 40 and 50, each record saying where the next lies.
TEST(ListingRangeTest, ARangeTakesTheRecordsBeforeItsEndAndRefusesPositionsThatGoBack) {
    const std::string records =
        records_of({{"a", DT_REG, 20}, {"b", DT_REG, 20}, {"c", DT_REG, 40}, {"d", DT_REG, 50}, {"e", DT_REG, 60}});
    const std::size_t one = records.size() / 5;  // every name is one byte: every record is as long
    struct Case {
        std::uint64_t position;
        std::uint64_t to;
        std::optional<std::size_t> taken;
        std::uint64_t next;
    };
    for (const Case c : {Case{10, 100, 5 * one, 60}, Case{10, 40, 3 * one, 40}, Case{10, 21, 3 * one, 40},
                         Case{10, 20, one, 20}, Case{60, 60, 0, 60}}) {
        std::uint64_t position = c.position;
        EXPECT_EQ(records_before(records, position, c.to), c.taken) << "to " << c.to;
        EXPECT_EQ(position, c.next) << "to " << c.to;
    }
    std::uint64_t position = 10;
    EXPECT_EQ(records_before(records_of({{"a", DT_REG, 30}, {"b", DT_REG, 25}}), position, 100), std::nullopt);
    position = 35;  // the range begins past where the first record says the next lies
    EXPECT_EQ(records_before(records, position, 100), std::nullopt);
}

TEST_F(ListingTest, EntriesWhoseRecordHasNoKindAreAskedForIt) {
    write(folder / "a-file", "");
    fs::create_directories(folder / "a-folder");
    fs::create_symlink("a-file", folder / "a-link");
    ASSERT_EQ(::mkfifo((folder / "a-pipe").c_str(), 0600), 0);
    const helpers::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(opened.valid());
    ListingBuilder builder(opened.get(), [this] { ++left_out; });
    builder.add(records_of({{".", DT_UNKNOWN},
                            {"a-link", DT_UNKNOWN},
                            {"a-folder", DT_UNKNOWN},
                            {"..", DT_UNKNOWN},
                            {"gone", DT_UNKNOWN},  // removed since the folder was read: left out
                            {"a-pipe", DT_UNKNOWN}}));
    // A record that names its kind is taken at its word.
    builder.add(records_of({{"a-file", DT_UNKNOWN}, {"said-to-be-a-folder", DT_DIR}}));
    EXPECT_EQ(
        std::move(builder).finish(),
        compact_listing(
            {{"a-file", 'f'}, {"a-folder", 'd'}, {"a-link", 'l'}, {"a-pipe", '-'}, {"said-to-be-a-folder", 'd'}}));
    EXPECT_EQ(left_out, 0u);
}

// An empty range begins at the first record of the range after it, so both parts hold that record.
TEST_F(ListingTest, ARecordThatTwoPartsReadIsListedOnce) {
    fs::create_directories(folder);
    const helpers::FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(opened.valid());
    ListingBuilder first(opened.get(), [] {});
    first.add(records_of({{"b"}, {"a"}}));
    first.add(records_of({{"c"}}));
    ListingBuilder empty_range(opened.get(), [] {});
    empty_range.add(records_of({{"d", DT_DIR}}));
    ListingBuilder next_range(opened.get(), [] {});
    next_range.add(records_of({{"d", DT_DIR}, {"e"}}));
    ListingBuilder listing(opened.get(), [] {});
    for (ListingBuilder* part : {&first, &empty_range, &next_range}) listing.add(std::move(*part));
    EXPECT_EQ(std::move(listing).finish(),
              compact_listing({{"a", 'f'}, {"b", 'f'}, {"c", 'f'}, {"d", 'd'}, {"e", 'f'}}));
}

TEST_F(ListingTest, NamesThatAreNotUtf8AreLeftOutEachReported) {
    for (const std::string name : {"kept.txt", "bad \xff.txt", "cut \xc3", "kept \u00fc"}) write(folder / name, "");
    const Result<std::string> listing = list();
    ASSERT_TRUE(listing.ok()) << listing.error();
    EXPECT_EQ(listing.value(), compact_listing({{"kept \u00fc", 'f'}, {"kept.txt", 'f'}}));
    EXPECT_EQ(left_out, 2u);
}

TEST_F(ListingTest, AFolderThatCannotBeOpenedFailsWithItsErrno) {
    const Result<std::string> listing = list();
    ASSERT_FALSE(listing.ok());
    EXPECT_EQ(listing.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(listing.error(), "No such file or directory (os error 2): " + folder.string());
}

}  // namespace
}  // namespace kestovar::shell::testing
