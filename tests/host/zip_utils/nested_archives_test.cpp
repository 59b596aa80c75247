// Add-ons that hold their packs zipped again, and archives whose names use "\" between segments.
#include "archive_limits.h"
#include "archive_reader.h"
#include "extraction_fixture.h"
#include "file_io.h"
#include "nested_archives.h"

#include <fcntl.h>

namespace {

using kestovar::zip_utils::NestedRefusal;
using kestovar::zip_utils::unpack_nested_archives;

// Puts the archive to unpack in the root folder and the output in a folder of its own, so that a
// listing of `work()` shows exactly what unpacking left behind.
class NestedArchives : public Extraction {
protected:
    fs::path work() const { return root_ / "work"; }
    fs::path unpacked() const { return work() / "unpacked.zip"; }

    void SetUp() override { fs::create_directories(work()); }

    // The bytes of an archive made of `entries`.
    std::string zip_bytes(const std::vector<RawEntry>& entries) {
        // The path is the same for every call. Nested calls still do not clash, because the
        // arguments of the outer call are evaluated first: the inner file is already read and
        // removed when the outer one is written.
        const fs::path path = root_ / "inner.zip";
        write_raw_zip(path, entries);
        std::string bytes = read_file(path);
        fs::remove(path);
        return bytes;
    }

    // An empty result means that nothing was refused. It is also what a failed run returns, but
    // then the expectation has already marked the test as failed, so the two cannot be confused.
    std::optional<NestedRefusal> unpack() {
        auto unpacked_archive = unpack_nested_archives(archive(), unpacked());
        EXPECT_TRUE(unpacked_archive.ok()) << (unpacked_archive.ok() ? "" : unpacked_archive.error());
        return unpacked_archive.ok() ? unpacked_archive.value() : std::nullopt;
    }

    // The method of each entry of the archive written, by name.
    std::map<std::string, std::uint16_t> methods() {
        // Reads the central directory alone, without inflating any entry. If it cannot be read,
        // the map stays empty and the comparison in the test fails.
        const kestovar::helpers::FileDescriptor fd(::open(unpacked().c_str(), O_RDONLY | O_CLOEXEC));
        auto directory = kestovar::zip_utils::read_central_directory(fd.get());
        std::map<std::string, std::uint16_t> found;
        if (directory.ok())
            for (const auto& entry : directory.value().entries) found[entry.stored_name] = entry.method;
        return found;
    }
};

TEST_F(NestedArchives, EachNestedPackIsTheFolderOfItsEntriesOneLevelDeep) {
    const std::string entities = sample_content(50000, 3);
    // This pack mixes three methods, a folder entry and a pack inside the pack. The last one marks
    // the depth limit: `deep.mcpack` is expected to stay a plain entry under `My BP/`, not to
    // become a folder.
    const std::string behaviour = zip_bytes({deflate_entry("manifest.json", R"({"modules":[{"type":"data"}]})"),
                                             bzip2_entry("entities/mob.json", entities), stored_entry("texts/", ""),
                                             stored_entry("deep.mcpack", zip_bytes({stored_entry("x.txt", "x")}))});
    // The backslash in the entry's name must come out as a separator, giving `Addon/My
    // RP/textures/stone.png` with its method 95 unchanged.
    const std::string resources = zip_bytes({stored_entry("manifest.json", R"({"modules":[{"type":"resources"}]})"),
                                             xz_entry("textures\\stone.png", "png")});
    // The upper-case `.MCPACK` is to be recognised like the lower-case one. The folder takes the
    // place of the nested name without its extension and keeps the path before it, so `Addon/My
    // RP.MCPACK` becomes `Addon/My RP/`.
    write_raw_zip(archive(), {deflate_entry("My BP.mcpack", behaviour), stored_entry("Addon/My RP.MCPACK", resources),
                              stored_entry("readme.txt", "hello")});

    ASSERT_EQ(unpack(), std::nullopt);
    // The entries keep how they were compressed: nothing is inflated but the nested archives.
    EXPECT_EQ(methods(), (std::map<std::string, std::uint16_t>{{"My BP/manifest.json", 8},
                                                               {"My BP/entities/mob.json", 12},
                                                               {"My BP/texts/", 0},
                                                               {"My BP/deep.mcpack", 0},
                                                               {"Addon/My RP/manifest.json", 0},
                                                               {"Addon/My RP/textures/stone.png", 95},
                                                               {"readme.txt", 0}}));
    // Extracting the rewritten archive shows that its offsets, sizes and checksums agree with the
    // entry data carried over, which the list of methods alone would not.
    ASSERT_TRUE(extract({}, unpacked()));
    EXPECT_EQ(listing(target()),
              (std::set<std::string>{"My BP/", "My BP/manifest.json", "My BP/entities/", "My BP/entities/mob.json",
                                     "My BP/texts/", "My BP/deep.mcpack", "Addon/", "Addon/My RP/",
                                     "Addon/My RP/manifest.json", "Addon/My RP/textures/",
                                     "Addon/My RP/textures/stone.png", "readme.txt"}));
    EXPECT_EQ(read_file(target() / "My BP/entities/mob.json"), entities);
    EXPECT_EQ(read_file(target() / "Addon/My RP/textures/stone.png"), "png");
    // The nested archives were read from files without names: the work folder holds the archive written alone.
    EXPECT_EQ(listing(work()), (std::set<std::string>{"unpacked.zip"}));
}

TEST_F(NestedArchives, ANestedEntryThatIsNoReadableArchiveOrLiesIsRefusedByName) {
    const std::string inner = zip_bytes({stored_entry("manifest.json", "{}")});
    RawEntry damaged = deflate_entry("Broken.mcworld", inner);
    // Flipping one bit of the recorded checksum leaves the data readable but no longer matching,
    // so the damage shows at the comparison of checksums.
    damaged.crc ^= 1;
    RawEntry lying = stored_entry("Lying.mcpack", inner);
    // The entry declares 10 bytes fewer than its data holds. It is stored, so no decompression
    // error can hide the surplus.
    lying.size = inner.size() - 10;
    struct Case {
        std::string name;
        RawEntry nested;
        NestedRefusal refusal;
    };
    const std::vector<Case> cases = {
        {"plain text named as a pack",
         deflate_entry("Notes.mcpack", "not an archive at all, only text"),
         {"Notes.mcpack", "not_an_archive"}},
        {"an archive whose data is damaged", damaged, {"Broken.mcworld", "unreadable_entry"}},
        {"an archive holding more than it declares", lying, {"Lying.mcpack", "entry_over_declared_size"}},
        {"an encrypted entry",
         [&] {
             // Bit 0 of an entry's flags marks it as encrypted. The data stays plain, so the
             // refusal has to come from the flag.
             RawEntry secret = stored_entry("Secret.mctemplate", inner);
             secret.flags = 1;
             return secret;
         }(),
         {"Secret.mctemplate", "unreadable_entry"}},
    };
    for (const Case& c : cases) {
        // A harmless entry stands first, so the refusal has to name the nested entry at fault and
        // not simply the first one.
        write_raw_zip(archive(), {stored_entry("ok.txt", "ok"), c.nested});
        const auto refusal = unpack();
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_EQ(refusal->entry, c.refusal.entry) << c.name;
        EXPECT_EQ(refusal->reason, c.refusal.reason) << c.name;
        // A refusal must leave no archive behind, neither the output nor a temporary copy of the
        // nested one.
        EXPECT_EQ(listing(work()), std::set<std::string>{}) << c.name;
    }
}

TEST_F(NestedArchives, NestedContentCountsTowardsTheLimitsOfTheWhole) {
    // Each archive alone declares less than the total allowed, and no entry more than the allowed ratio.
    const auto declaring = [](const std::string& name, std::uint64_t size) {
        // Declares `size` bytes but stores about `size / max_entry_ratio` zeros, plus one to make
        // up for the rounding down. The declared size thus stays below the allowed ratio, and the
        // total is the one limit left to break.
        RawEntry entry = stored_entry(name, std::string(size / kestovar::zip_utils::max_entry_ratio + 1, '\0'));
        entry.size = size;
        return entry;
    };
    const std::uint64_t gib = std::uint64_t{1} << 30;
    // The nested archive declares 2.5 GiB and the entry beside it 2 GiB. Neither passes the limit
    // by itself, but together they make 4.5 GiB, so the refusal depends on adding them up.
    const std::string inner = zip_bytes({declaring("world.bin", 2 * gib + gib / 2)});
    write_raw_zip(archive(), {declaring("big.bin", 2 * gib), stored_entry("World.mcworld", inner)});
    const auto refusal = unpack();
    ASSERT_TRUE(refusal.has_value());
    // No single entry is at fault when the sum is too large, so the name is empty. In the second
    // half one nested archive breaks the limit alone, with 3 + 2 GiB, and is named.
    EXPECT_EQ(refusal->entry, "");
    EXPECT_EQ(refusal->reason, "too_large");
    EXPECT_EQ(listing(work()), std::set<std::string>{});

    // Inside a nested archive, its own limits hold as in any other.
    write_raw_zip(archive(),
                  {stored_entry("Bomb.mcpack", zip_bytes({declaring("a.bin", 3 * gib), declaring("b.bin", 2 * gib)}))});
    const auto inner_refusal = unpack();
    ASSERT_TRUE(inner_refusal.has_value());
    EXPECT_EQ(inner_refusal->entry, "Bomb.mcpack");
    EXPECT_EQ(inner_refusal->reason, "too_large");
}

TEST_F(NestedArchives, AnArchiveWithBackslashesExtractsAsItsSlashTwin) {
    const auto entries = [](const std::string& separator) {
        const auto named = [&](std::string name) {
            // The search goes on behind the separator just written. Starting again at the same
            // place would find the "/" again when the separator is "/" itself, and the loop would
            // not end.
            for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + separator.size()))
                name.replace(at, 1, separator);
            return name;
        };
        return std::vector<RawEntry>{stored_entry(named("Addon/MyBP/"), ""),
                                     deflate_entry(named("Addon/MyBP/manifest.json"), "{}"),
                                     deflate_entry(named("Addon/MyBP/texts/en_US.lang"), "pack.name=BP"),
                                     deflate_entry(named("Addon/MyRP/textures/stone.png"), "png")};
    };
    // Each set of options compares or rewrites entry names in its own way: none, a replaced
    // prefix, relocated pack folders, and a subtree with a part left out. A step that looked for
    // "/" before the names were normalised would make the twins differ.
    const std::vector<ExtractOptions> options = {
        {},
        {.path_to_replace = "Addon/"},
        {.relocate = true, .bp_folder_name = "MyBP", .rp_folder_name = "MyRP"},
        // A part's kept archive, as packaging extracts it.
        {.path_to_replace = "Addon/MyBP/", .entries_below = "Addon/MyBP/", .left_out = {"texts/"}},
    };
    for (size_t i = 0; i < options.size(); ++i) {
        std::map<std::string, std::string> trees[2];
        // Both twins are written to the same archive path and extracted to the same target. The
        // target is cleared in between, or files of the first would stand in for ones missing from
        // the second.
        for (const int twin : {0, 1}) {
            write_raw_zip(archive(), entries(twin == 0 ? "/" : "\\"));
            fs::remove_all(target());
            ASSERT_TRUE(extract(options[i])) << i;
            // Names of folders end in "/" and have no bytes to read, so they map to an empty
            // string and still count in the comparison.
            for (const auto& name : listing(target()))
                trees[twin][name] = name.ends_with('/') ? "" : read_file(target() / name);
        }
        // Two empty trees would be equal too, so this keeps a set of options that extracts nothing
        // from passing.
        EXPECT_FALSE(trees[0].empty()) << i;
        EXPECT_EQ(trees[1], trees[0]) << i;
    }
}

}  // namespace
