// Archives built to hurt: lying sizes, bombs, greedy decoders, names the system cannot hold.
#include <fcntl.h>

#include <climits>

#include "archive_reader.h"
#include "entry_reader.h"
#include "extraction_fixture.h"
#include "log_capture.h"
#include "small_file_system.h"

namespace {

std::string copy_error(const fs::path& file, const std::string& text) {
    return "Error copying file " + file.string() + ": " + text + "\n";
}

// Bytes that barely compress and are the same on each run for the same seed: a linear congruential
// generator whose state wraps at 32 bits. The top byte is taken because the low bits of such a
// generator repeat after short periods. Seed 1 gives the state 1015568748, whose top byte is 60,
// so the text starts with '<'.
std::string noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace

TEST_F(Extraction, AnEntryNeverWritesMoreThanItDeclaresInAnyMethod) {
    const std::string content = sample_content(1 << 20, 7);
    using Builder = RawEntry (*)(const std::string&, const std::string&);
    const std::pair<const char*, Builder> methods[] = {{"stored", stored_entry}, {"deflate", deflate_entry},
                                                       {"bzip2", bzip2_entry},   {"lzma", lzma_entry},
                                                       {"xz", xz_entry},         {"zstd", zstd_entry}};
    for (const auto& [method, build] : methods) {
        RawEntry liar = build("liar.bin", content);
        liar.size = 1024;
        // `honest.txt` stands before the liar so that there is another file to take back. The
        // target folder did not exist before the extraction, so it has to go as well, and the next
        // method starts without one.
        write_raw_zip(archive(), {stored_entry("honest.txt", "honest"), liar});
        // The first lie stops the extraction, and what it wrote goes with it.
        EXPECT_FALSE(extract()) << method;
        EXPECT_FALSE(fs::exists(target())) << method;
        EXPECT_EQ(errors_.str(), copy_error(target() / "liar.bin",
                                            "the entry holds more than its declared 1024 bytes; the file was removed"))
            << method;
        ASSERT_TRUE(failure_) << method;
        EXPECT_EQ(failure_->text, "Stopped extracting " + archive().string() +
                                      ": an entry held more than it declared; everything extracted was removed")
            << method;
        EXPECT_EQ(failure_->code, kestovar::zip_utils::ZipError::over_declared_size) << method;
    }
}

TEST_F(Extraction, ADeflateStreamReadInPiecesIsDecodedAsOneStream) {
    // Stored blocks whose last piece, read on its own, is a complete stream of other bytes: the
    // reader takes its input a mebibyte at a time (the first piece 64 bytes longer).
    const auto block = [](bool final, const std::string& payload) {
        // A stored block is a byte with the final bit and type 0, the length in two little-endian
        // bytes, the complement of the length, then the payload. For 65000 (0xFDE8) the header is
        // 00 E8 FD 17 02. The length has 16 bits, so a payload may not exceed 65535 bytes.
        const auto length = static_cast<std::uint16_t>(payload.size());
        std::string out = {static_cast<char>(final ? 1 : 0), static_cast<char>(length & 0xff),
                           static_cast<char>(length >> 8), static_cast<char>(~length & 0xff),
                           static_cast<char>((~length >> 8) & 0xff)};
        return out + payload;
    };
    // Where the third piece begins: 1,048,640 bytes in the first and 1,048,576 in the second make
    // 2,097,216.
    const size_t last_piece = (2 << 20) + 64;
    std::string data;
    std::string content;
    for (unsigned i = 0; i < 32; ++i) {
        const std::string payload = noise(65000, i + 1);
        data += block(false, payload);
        content += payload;
    }
    // A decoder started afresh on the third piece would take this for a finished stream of 100
    // letters and stop there.
    const std::string decoy = block(true, std::string(100, 'd'));
    // The 32 blocks of 65,005 bytes end at 2,080,160, and the 5 is the header of the block around
    // the decoy. 17,051 bytes of noise after that header put the decoy's first byte exactly at
    // 2,097,216. In the real stream the decoy is plain payload, its own header included, hence its
    // place in `content`.
    const std::string straddling = noise(last_piece - data.size() - 5, 99) + decoy;
    data += block(false, straddling);
    content += straddling;
    const std::string tail = noise(1000, 100);
    data += block(true, tail);
    content += tail;
    // Guards the layout: with the decoy off the boundary, the test would pass without checking how
    // the pieces are joined.
    ASSERT_EQ(data.size() - tail.size() - 5 - decoy.size(), last_piece);
    write_raw_zip(
        archive(),
        {RawEntry{.name = "pieces.bin", .method = 8, .data = data, .crc = crc32_of(content), .size = content.size()}});
    ASSERT_TRUE(extract());
    EXPECT_EQ(errors_.str(), "");
    const std::string written = read_file(target() / "pieces.bin");
    EXPECT_EQ(written.size(), content.size());
    EXPECT_TRUE(written == content);
}

TEST_F(Extraction, AnEntryShorterThanDeclaredIsDamagedAndLeavesNothing) {
    // Nine bytes against 1000 declared. Too few bytes count as damage, unlike too many, which have
    // a code of their own.
    RawEntry short_entry = deflate_entry("short.bin", "only this");
    short_entry.size = 1000;
    write_raw_zip(archive(), {short_entry});
    ASSERT_FALSE(extract());
    EXPECT_EQ(failure_->code, kestovar::zip_utils::ZipError::damaged_entry);
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(errors_.str(), copy_error(target() / "short.bin", "Premature end of file; the file was removed"));
}

TEST_F(Extraction, AnArchiveLargerThanTheFreeSpaceIsRefusedWritingNothing) {
    const fs::path small = root_ / "small";
    fs::create_directories(small);
    // 64 MiB of zeros compress to a few kilobytes: a bomb for a 4 MiB file system. In entries of
    // 1 MiB, no single one passes the ratio limit; the free space is what stops them.
    const fs::path bomb = root_ / "bomb.zip";
    std::vector<RawEntry> bomb_entries = {stored_entry("readme.txt", "hi")};
    const RawEntry zeros = deflate_entry("zeros.bin", std::string(1 << 20, '\0'));
    for (int i = 0; i < 64; ++i) {
        bomb_entries.push_back(zeros);
        bomb_entries.back().name = "zeros" + std::to_string(i) + ".bin";
    }
    write_raw_zip(bomb, bomb_entries);
    const fs::path fitting = root_ / "fitting.zip";
    write_raw_zip(fitting, {deflate_entry("a/b.txt", sample_content(100000, 1))});
    add_to_fuzz_corpus(bomb);

    std::string skip;
    const auto status = run_with_small_file_system(
        small, 4 << 20,
        [&] {
            std::ostringstream reports;
            const auto bomb_extracted = open_and_extract(bomb, small / "bomb", {}, reports);
            const bool bomb_wrote = fs::exists(small / "bomb");
            const bool bomb_would_not_fit =
                !bomb_extracted.ok() && bomb_extracted.code() == kestovar::zip_utils::ZipError::would_not_fit;
            // The lambda hands back just an int, so the text goes through a file, placed outside
            // the small file system to be read after the run.
            std::ofstream(root_ / "errors.txt") << (bomb_extracted.ok() ? "" : bomb_extracted.error());
            const bool fitting_extracted = open_and_extract(fitting, small / "fitting", {}, reports).ok();
            const bool fitting_wrote = fs::file_size(small / "fitting/a/b.txt") == 100000;
            // One bit for each broken expectation, so a single status can name several: 18 is 2 +
            // 16, a bomb that was refused for another reason and still wrote something.
            return (bomb_extracted.ok() ? 1 : 0) | (bomb_wrote ? 2 : 0) | (fitting_extracted ? 0 : 4) |
                   (fitting_wrote ? 0 : 8) | (bomb_would_not_fit ? 0 : 16) | (reports.str().empty() ? 0 : 32);
        },
        skip);
    if (!status) GTEST_SKIP() << skip;
    EXPECT_EQ(*status, 0) << "bits: 1 bomb extracted, 2 bomb wrote, 4 fitting refused, 8 fitting not written, "
                             "16 another reason than no room, 32 an entry reported";
    const std::string errors = read_file(root_ / "errors.txt");
    EXPECT_TRUE(errors.starts_with("Not extracting " + bomb.string() + ": it needs about 6"));
    EXPECT_TRUE(errors.ends_with(" MiB and the file system of " + (small / "bomb").string() + " has 4.0 MiB free"))
        << errors;
}

TEST_F(Extraction, DecoderMemoryStaysWithinTheLimits) {
    const std::string content = sample_content(5000, 3);
    // A dictionary beyond the entry's size is never used: it costs only what the entry needs.
    write_raw_zip(archive(), {lzma_entry_announcing("small.bin", content, 0xffffffff)});
    ASSERT_TRUE(extract());
    EXPECT_EQ(read_file(target() / "small.bin"), content);
    EXPECT_EQ(errors_.str(), "");

    RawEntry greedy = lzma_entry_announcing("greedy.bin", content, 0xffffffff);
    // The dictionary needed is the smaller of the announced 4 GiB and the declared size, so 128
    // MiB, twice what is allowed. The stream really holds 5000 bytes: the refusal rests on what
    // the entry declares.
    greedy.size = 128 << 20;
    // Room past the stream keeps the declared size within the ratio limit: the decoder's own limit is tested.
    greedy.data += std::string(300 << 10, '\0');
    // Two reasons apply to this copy. The expected message gives the path, so the name is checked
    // before the decoder's memory.
    RawEntry greedy_outside = greedy;
    greedy_outside.name = "../outside.bin";
    write_raw_zip(archive(),
                  {greedy, greedy_outside, xz_entry_with_huge_dictionary("xz.bin", content),
                   zstd_entry_with_window("zstd.bin", content, 27), zstd_entry_with_window("fine.zst", content, 20)});
    fs::remove_all(target());
    // An entry over a memory limit is passed over and the extraction still succeeds, whereas one
    // holding more than it declares stops it. The LZMA entry is skipped before it has a file; the
    // xz and Zstandard ones are found out later, hence "the file was removed" in their reports.
    // The reports are expected in the order of the archive.
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"fine.zst"}));
    EXPECT_EQ(
        errors_.str(),
        "Skipping entry greedy.bin: its LZMA dictionary of 128 MiB is more than the 64 MiB allowed\n"
        "Skipping entry ../outside.bin: its name leads outside the target folder\n" +
            copy_error(
                target() / "xz.bin",
                "the entry needs 4097 MiB of memory to decode, more than the 80 MiB allowed; the file was removed") +
            copy_error(target() / "zstd.bin",
                       "its Zstandard window is more than the 64 MiB allowed; the file was removed"));
}

TEST_F(Extraction, PathsLongerThanTheSystemAllowsArePassedOver) {
    // Parts of 200 letters stay within the usual 255 bytes for one name, so it is the whole path
    // that is too long and not a part of it.
    std::string deep;
    while ((target() / deep).native().size() < PATH_MAX) deep += std::string(200, 'd') + "/";
    const std::string name = deep + "x.txt";
    write_raw_zip(archive(), {stored_entry(name, "too deep"), stored_entry("fine.txt", "fine")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"fine.txt"}));
    // PATH_MAX counts the terminating NUL, so the longest usable path is one byte shorter: 4095
    // where it is 4096.
    EXPECT_EQ(errors_.str(), "Skipping entry " + name + ": its path of " +
                                 std::to_string((target() / name).native().size()) +
                                 " bytes is longer than the system allows (" + std::to_string(PATH_MAX - 1) + ")\n");
}

TEST_F(Extraction, ANulByteInANameIsPassedOverWithAMessage) {
    // The length 7 is given because a string built from the bare literal would end at the NUL and
    // be just `a`.
    write_raw_zip(archive(), {stored_entry(std::string("a\0b.txt", 7), "nul"), stored_entry("c.txt", "c")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"c.txt"}));
    EXPECT_EQ(errors_.str(), "Skipping entry a\\x00b.txt: its name holds a NUL byte\n");
}

TEST_F(Extraction, AnEntryFlaggedUtf8WithInvalidBytesExtractsUnderARepairedName) {
    // The two lone E9 bytes are followed by a space and by a dot instead of continuation bytes, so
    // they are invalid and become U+FFFD (EF BF BD). The pair C3 A9 between them is valid and has
    // to come through unchanged.
    RawEntry broken = stored_entry("caf\xE9 \xC3\xA9t\xE9.txt", "broken");
    // Bit 11 marks the name as UTF-8. Without it the bytes would be read as code page 437, where
    // E9 is a character like others and nothing needs repair.
    broken.flags = 1 << 11;
    RawEntry fine = stored_entry("d\xC3\xA9j\xC3\xA0.txt", "fine");
    fine.flags = 1 << 11;
    write_raw_zip(archive(), {broken, fine});
    ASSERT_TRUE(extract());
    EXPECT_EQ(read_file(target() / "caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD.txt"), "broken");
    EXPECT_EQ(read_file(target() / "d\xC3\xA9j\xC3\xA0.txt"), "fine");
    EXPECT_EQ(errors_.str(),
              "Entry name caf\xE9 \xC3\xA9t\xE9.txt is not valid UTF-8; extracting it as "
              "caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD.txt\n");
}

TEST_F(Extraction, CodePage437NamesDecodeAsPythonReadsThem) {
    // Four names of 32 bytes each, to stay within the limit of a name on disk.
    std::vector<RawEntry> entries;
    // The names start at 0x80, 0xA0, 0xC0 and 0xE0. These characters take two or three bytes in
    // UTF-8, so 32 of them need at most 96, while all 128 in one name would need more than 255.
    for (int first = 0x80; first <= 0xff; first += 32) {
        std::string name;
        for (int byte = first; byte < first + 32; ++byte) name += static_cast<char>(byte);
        entries.push_back(stored_entry(name, "cp437"));
    }
    write_raw_zip(archive(), entries);
    ASSERT_TRUE(extract());
    ASSERT_EQ(run_python(R"(
import os, sys
expected = [bytes(range(first, first + 32)).decode('cp437') for first in range(0x80, 0x100, 32)]
names = sorted(os.listdir(sys.argv[1]))
sys.exit(0 if names == sorted(expected) else 'got %r' % names)
)",
                         {target().string()}),
              0);
}

TEST_F(Extraction, AUnicodePathFieldThatMatchesTheStoredNameNamesTheEntry) {
    const auto unicode_path = [](const std::string& stored, const std::string& utf8) {
        // An Info-ZIP Unicode Path field: id 0x7075, the length of what follows, version 1, the
        // CRC-32 of the stored name, then the UTF-8 name. Five bytes stand before the name, so the
        // nine bytes of the first name below give a length of 14. The high byte of the length is
        // fixed at 0, so names here have to stay short.
        std::string field = {'\x75', '\x70', static_cast<char>(5 + utf8.size()), 0, 1};
        const std::uint32_t crc = crc32_of(stored);
        for (int i = 0; i < 4; ++i) field += static_cast<char>(crc >> (8 * i));
        return field + utf8;
    };
    RawEntry matching = stored_entry("caf?.txt", "matching");
    matching.extra = unicode_path("caf?.txt", "caf\xC3\xA9.txt");
    RawEntry stale = stored_entry("old.txt", "stale");
    // The checksum is that of `renamed.txt` and not of the stored `old.txt`, so the field belongs
    // to another name and the stored one counts.
    stale.extra = unicode_path("renamed.txt", "new.txt");
    write_raw_zip(archive(), {matching, stale});
    ASSERT_TRUE(extract());
    EXPECT_EQ(listing(target()), (std::set<std::string>{"caf\xC3\xA9.txt", "old.txt"}));
}

TEST_F(Extraction, ProgressGoesToTheHostLog) {
    LogCapture log;
    write_raw_zip(archive(), {deflate_entry("a.bin", noise(3 << 20, 1)), stored_entry("b.txt", "b")});
    ASSERT_TRUE(extract());
    EXPECT_EQ(log.text().substr(0, log.text().find('\n') + 1),
              "info Extracting " + archive().string() + ": 2 entries, 3.0 MiB\n");
    EXPECT_NE(log.text().find("info Extracted " + archive().string() + ": 2 entries in "), std::string::npos);
}

namespace {

// The one entry of an archive opened for reading, with the archive file it reads from.
struct OnlyEntry {
    // `fd` is declared before `opened`, so it is set when open() uses it. Members are destroyed in
    // reverse order, so the reader is gone before the descriptor.
    explicit OnlyEntry(const fs::path& archive)
        : fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC)), opened(open(fd.get())) {}
    static kestovar::Result<std::unique_ptr<kestovar::zip_utils::EntryReader>> open(int fd) {
        KESTOVAR_TRY(directory, kestovar::zip_utils::read_central_directory(fd));
        return kestovar::zip_utils::open_entry(fd, directory, directory.entries.at(0));
    }
    kestovar::helpers::FileDescriptor fd;
    kestovar::Result<std::unique_ptr<kestovar::zip_utils::EntryReader>> opened;
};

}  // namespace

TEST_F(Extraction, TheEntryReaderTellsWhyAnEntryStops) {
    using kestovar::zip_utils::ZipError;
    const std::string content = sample_content(1 << 20, 9);
    RawEntry liar = deflate_entry("liar.bin", content);
    liar.size = 1024;
    RawEntry damaged = stored_entry("damaged.bin", content);
    // One flipped bit in the checksum, the content intact: the mismatch can be known only once the
    // whole entry was read.
    damaged.crc ^= 1;
    const std::pair<RawEntry, ZipError> cases[] = {
        {liar, ZipError::over_declared_size},
        {damaged, ZipError::damaged_entry},
        {xz_entry_with_huge_dictionary("xz.bin", content), ZipError::over_memory_limit},
        {zstd_entry_with_window("zstd.bin", content, 27), ZipError::over_memory_limit},
    };
    for (const auto& [entry, code] : cases) {
        write_raw_zip(archive(), {entry});
        const OnlyEntry only(archive());
        const auto& opened = only.opened;
        // Opening succeeds for these four, and their faults show while reading. The next test has
        // the faults that opening itself finds.
        ASSERT_TRUE(opened.ok()) << entry.name << ": " << opened.error();
        std::vector<std::uint8_t> buffer(1 << 16);
        kestovar::Result<size_t> got = size_t{0};
        // A read of 0 bytes is the end of the entry. The loop leaves on that or on a failure, so
        // an entry that reads through to its end fails the assertion below.
        do got = opened.value()->read(buffer.data(), buffer.size());
        while (got.ok() && got.value() > 0);
        ASSERT_FALSE(got.ok()) << entry.name;
        EXPECT_EQ(got.code(), code) << entry.name << ": " << got.error();
    }
}

TEST_F(Extraction, OpeningAnEntryTellsWhyItCannotBeRead) {
    using kestovar::zip_utils::ZipError;
    const std::string content = sample_content(5000, 4);
    RawEntry encrypted = stored_entry("encrypted.bin", content);
    encrypted.flags |= 1;
    RawEntry unknown_method = stored_entry("unknown.bin", content);
    unknown_method.method = 99;
    RawEntry greedy = lzma_entry_announcing("greedy.bin", content, 0xffffffff);
    greedy.size = 128 << 20;
    greedy.data += std::string(300 << 10, '\0');
    const std::pair<RawEntry, ZipError> cases[] = {
        {encrypted, ZipError::encrypted},
        {unknown_method, ZipError::unknown_method},
        {greedy, ZipError::over_memory_limit},
    };
    for (const auto& [entry, code] : cases) {
        write_raw_zip(archive(), {entry});
        const OnlyEntry only(archive());
        const auto& opened = only.opened;
        ASSERT_FALSE(opened.ok()) << entry.name;
        EXPECT_EQ(opened.code(), code) << entry.name << ": " << opened.error();
    }
}

TEST_F(Extraction, TheEntriesLeftOutForTheirNamesOrTheDecodersMemoryAreNamed) {
    using kestovar::zip_utils::LeftOutReason;
    const std::string content = sample_content(5000, 5);
    // 256 + 4 = 260 bytes, over the 255 that common file systems allow for one name. The `k` name
    // below has 251 + 4 = 255 and just fits.
    const std::string long_part = "textures/" + std::string(256, 'n') + ".png";
    write_raw_zip(archive(), {stored_entry(long_part, "long"), stored_entry(std::string("a\0b.txt", 7), "nul"),
                              xz_entry_with_huge_dictionary("huge.xz", content),
                              stored_entry("textures/" + std::string(251, 'k') + ".png", "fits"),
                              stored_entry("fine.txt", "fine")});
    std::vector<kestovar::zip_utils::LeftOutEntry> left_out;
    ASSERT_TRUE(open_and_extract(archive(), target(), {}, errors_, &left_out).ok());
    EXPECT_EQ(listing(target()),
              (std::set<std::string>{"fine.txt", "textures/", "textures/" + std::string(251, 'k') + ".png"}));
    std::vector<std::pair<std::string, LeftOutReason>> named;
    for (const auto& entry : left_out) named.emplace_back(entry.name, entry.reason);
    EXPECT_EQ(named, (std::vector<std::pair<std::string, LeftOutReason>>{{long_part, LeftOutReason::name_too_long},
                                                                         {"a\\x00b.txt", LeftOutReason::nul},
                                                                         {"huge.xz", LeftOutReason::memory_limit}}));
}
