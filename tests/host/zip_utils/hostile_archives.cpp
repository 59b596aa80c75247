/*
 * Builds zip archives byte by byte, so that their records can contradict each other, and pairs
 * each with the refusal text and code expected for it. Local records are written first and their
 * offsets noted; central records then come from separate descriptions pointed at those offsets,
 * which is how several can share one body. The end record goes last, as it states where the
 * directory lies and how long it is. Huge contents stay cheap because one compressed mebibyte of
 * zeros is repeated.
 */
#include "hostile_archives.h"

#include <zlib.h>

#include <fstream>
#include <initializer_list>
#include <stdexcept>

#include "archive_limits.h"

namespace {

namespace refusal = kestovar::zip_utils::refusal;
using kestovar::zip_utils::ZipError;

// Lowest byte first: 0x04034b50 in 4 bytes gives 50 4B 03 04. Bits beyond `size` bytes are dropped
// silently, so a value for a 4-byte field has to stay below 4 GiB.
void put(std::string& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// The fields the local and the central record share, from "version needed" to the extra length.
void shared_fields(std::string& out, const RawEntry& entry) {
    put(out, 20, 2);
    put(out, entry.flags, 2);
    put(out, entry.method, 2);
    put(out, 0, 4);
    put(out, entry.crc, 4);
    // The compressed size comes from the data, so a central record lies about it by being made
    // from a copy with other data.
    put(out, entry.data.size(), 4);
    put(out, entry.size, 4);
    put(out, entry.name.size(), 2);
    put(out, 0, 2);
}

std::string central_record(const RawEntry& entry, std::uint64_t offset) {
    std::string out;
    put(out, 0x02014b50, 4);
    // Host 3 is Unix, which tells readers to look for the file mode in the upper half of the
    // external attributes. The shift below puts it there: mode 0100644 becomes 0x81A40000.
    put(out, (3 << 8) | 45, 2);
    shared_fields(out, entry);
    put(out, 0, 6);
    put(out, std::uint64_t{entry.unix_mode} << 16, 4);
    put(out, offset, 4);
    return out + entry.name;
}

std::string local_record(const RawEntry& entry) {
    std::string out;
    put(out, 0x04034b50, 4);
    shared_fields(out, entry);
    return out + entry.name + entry.data;
}

// A record written from its fields: each a value and its size in bytes.
std::string record(std::initializer_list<std::pair<std::uint64_t, int>> fields) {
    std::string out;
    for (const auto& [value, size] : fields) put(out, value, size);
    return out;
}

std::string classic_end(std::uint64_t entries, std::uint64_t size, std::uint64_t offset) {
    return record({{0x06054b50, 4}, {0, 4}, {entries, 2}, {entries, 2}, {size, 4}, {offset, 4}, {0, 2}});
}

// The Zip64 end record and its locator.
std::string zip64_end(std::uint64_t entries, std::uint64_t size, std::uint64_t offset, std::uint64_t at) {
    // 44 is the length of the Zip64 record after its first 12 bytes: 2 + 2 + 8 + 4 × 8. `at` goes
    // into the locator and is the offset at which the record begins.
    return record({{0x06064b50, 4},
                   {44, 8},
                   {45, 2},
                   {45, 2},
                   {0, 8},
                   {entries, 8},
                   {entries, 8},
                   {size, 8},
                   {offset, 8},
                   {0x07064b50, 4},
                   {0, 4},
                   {at, 8},
                   {1, 4}});
}

const std::string manifest =
    R"({"format_version":2,"header":{"name":"Bomb","uuid":"","version":[1,0,0]},"modules":[{"type":"resources"}]})";

void forty_records_over_one_entry(const fs::path& path) {
    const RawEntry shared = zeros_entry("world/db/000001.ldb", 1024);
    std::vector<std::pair<RawEntry, size_t>> records = {{stored_entry("manifest.json", manifest), 0}};
    for (int i = 0; i < 40; ++i) {
        RawEntry record = shared;
        // For i = 7, 100007 loses its leading 1 and leaves `00007`; the 1 is there to keep the
        // zeros.
        record.name = "world/db/" + std::to_string(100000 + i).substr(1) + ".ldb";
        // Index 1 for each of them: forty records declare 40 GiB in total over one body of 1 GiB.
        records.emplace_back(record, 1);
    }
    write_zip_with_records(path, {stored_entry("manifest.json", manifest), shared}, records);
}

void ten_gibibytes_of_zeros(const fs::path& path) {
    const RawEntry zeros = zeros_entry("db/000000.ldb", 1024);
    std::vector<RawEntry> entries = {stored_entry("manifest.json", manifest)};
    for (int i = 0; i < 10; ++i) {
        // Here each entry brings its own body, so nothing overlaps. The expected reason is the sum
        // of 10 GiB, although the entries are compressed as hard as the manifest that is refused
        // for its ratio.
        entries.push_back(zeros);
        entries.back().name = "db/00000" + std::to_string(i) + ".ldb";
    }
    write_raw_zip(path, entries);
}

void manifest_bomb(const fs::path& path) {
    write_raw_zip(path, {zeros_entry("manifest.json", 1536), stored_entry("texts/en_US.lang", "pack.name=Bomb\n")});
}

// The classic record lists two entries, the Zip64 one four, two of them hidden from the first.
void disagreeing_end_records(const fs::path& path) {
    const std::vector<RawEntry> entries = {stored_entry("manifest.json", manifest),
                                           stored_entry("texts/en_US.lang", "pack.name=Two\n"),
                                           stored_entry("hidden/a.txt", "a"), stored_entry("hidden/b.txt", "b")};
    std::string archive;
    std::vector<std::uint64_t> offsets;
    for (const auto& entry : entries) {
        offsets.push_back(archive.size());
        archive += local_record(entry);
    }
    const std::uint64_t all_at = archive.size();
    for (size_t i = 0; i < entries.size(); ++i) archive += central_record(entries[i], offsets[i]);
    const std::uint64_t all_size = archive.size() - all_at;
    // A second directory, pointing at the same local records. Each directory agrees with its own
    // end record, so the lie shows only when the two end records are compared.
    const std::uint64_t two_at = archive.size();
    for (size_t i = 0; i < 2; ++i) archive += central_record(entries[i], offsets[i]);
    const std::uint64_t two_size = archive.size() - two_at;
    // The size is taken before the append and so is the offset of the Zip64 record itself. The
    // classic record has to follow directly: readers find it at the end of the file and expect the
    // locator right before it.
    archive += zip64_end(4, all_size, all_at, archive.size());
    archive += classic_end(2, two_size, two_at);
    std::ofstream(path, std::ios::binary) << archive;
}

}  // namespace

RawEntry zeros_entry(const std::string& name, unsigned mebibytes) {
    const std::string block_in(1 << 20, '\0');
    z_stream stream{};
    // Negative window bits give a raw deflate stream without the zlib header and trailer, as zip
    // entries need.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::string block(deflateBound(&stream, block_in.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block_in.data()));
    stream.avail_in = static_cast<uInt>(block_in.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = static_cast<uInt>(block.size());
    // A sync flush ends on a byte boundary and leaves the stream unfinished, so copies of the
    // block can follow one another. The 64 spare bytes above leave room for its marker.
    deflate(&stream, Z_SYNC_FLUSH);
    block.resize(block.size() - stream.avail_out);
    deflateEnd(&stream);
    // The block's matches reach back only into zeros, so it repeats; an empty final block ends it.
    std::string data;
    data.reserve(block.size() * mebibytes + 2);
    uLong crc = crc32(0, nullptr, 0);
    const uLong block_crc = crc32(0, reinterpret_cast<const Bytef*>(block_in.data()), block_in.size());
    for (unsigned i = 0; i < mebibytes; ++i) {
        data += block;
        // Combining the checksums spares running CRC-32 over the full content, 1 GiB for 1024
        // repeats.
        crc = crc32_combine(crc, block_crc, static_cast<z_off_t>(block_in.size()));
    }
    // The lowest three bits of 03 say final block with fixed codes; seven zero bits after them are
    // the end-of-block code. The length is given because the second byte is a NUL.
    data += std::string("\x03\x00", 2);
    return {.name = name,
            .method = 8,
            .data = data,
            .crc = static_cast<std::uint32_t>(crc),
            .size = std::uint64_t{mebibytes} << 20};
}

void write_zip_with_records(const fs::path& path, const std::vector<RawEntry>& entries,
                            const std::vector<std::pair<RawEntry, size_t>>& records) {
    std::string archive;
    std::vector<std::uint64_t> offsets;
    for (const auto& entry : entries) {
        offsets.push_back(archive.size());
        archive += local_record(entry);
    }
    const std::uint64_t directory_at = archive.size();
    // at() throws on an index without an entry, so a mistaken test case cannot write a stray
    // offset.
    for (const auto& [entry, at] : records) archive += central_record(entry, offsets.at(at));
    archive += classic_end(records.size(), archive.size() - directory_at, directory_at);
    std::ofstream(path, std::ios::binary) << archive;
}

const std::vector<HostileArchive>& hostile_archives() {
    // The list is built once, on the first call, and holds functions: an archive is made when its
    // `write` is called.
    static const std::vector<HostileArchive> archives = {
        {"forty records over one 1 GiB entry", refusal::overlapping_entries, ZipError::overlapping_entries,
         forty_records_over_one_entry},
        {"ten 1 GiB entries of zeros", refusal::too_large, ZipError::too_large, ten_gibibytes_of_zeros},
        {"a manifest that inflates to 1.5 GiB", refusal::entry_ratio, ZipError::entry_ratio, manifest_bomb},
        {"two end records that list different entries", refusal::end_records_disagree, ZipError::end_records_disagree,
         disagreeing_end_records},
    };
    return archives;
}
