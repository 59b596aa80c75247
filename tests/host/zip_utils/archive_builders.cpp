/*
 * Builds ZIP archives byte by byte, so that tests control each header field and can pair a valid
 * compressed stream with unusual metadata. The entry builders compress content with one codec and
 * return a RawEntry holding the method number, the packed bytes, and the CRC and size of the
 * unpacked content. Two of them then patch the finished stream so that it announces more memory
 * than its encoder used. write_raw_zip serialises the entries, and the remaining helpers run
 * external commands, generate input and collect fuzz seeds.
 */
#include "archive_builders.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <sys/wait.h>
#include <zstd.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Appends the low 16 bits, least significant byte first as ZIP requires; higher bits are dropped.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Low half first keeps the whole value little-endian: 0x04034b50 becomes the bytes 50 4b 03 04.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Produces a bare LZMA1 stream with no header, so the caller must store the properties a decoder
// needs. The output buffer allows for incompressible input, and a stream that still does not fit
// ends in the exception.
std::string lzma_raw(const std::string& content, lzma_options_lzma& options) {
    const std::array<lzma_filter, 2> filters = {lzma_filter{LZMA_FILTER_LZMA1, &options},
                                                lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
    std::string out(content.size() + content.size() / 2 + 1024, '\0');
    size_t written = 0;
    if (lzma_raw_buffer_encode(filters.data(), nullptr, reinterpret_cast<const uint8_t*>(content.data()),
                               content.size(), reinterpret_cast<uint8_t*>(out.data()), &written,
                               out.size()) != LZMA_OK) {
        throw std::runtime_error("lzma encoding failed");
    }
    out.resize(written);
    return out;
}

}  // namespace

std::uint32_t crc32_of(const std::string& bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

void write_raw_zip(const fs::path& path, const std::vector<RawEntry>& entries) {
    std::string archive;
    std::string central;
    for (const auto& entry : entries) {
        // Taken before the local header is appended, because the central record must point at that
        // header's first byte.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        // Both headers share most of their fields in the same order, so one pass writes each of
        // them; the central one adds a field in front and several behind.
        for (std::string* header : {&archive, &central}) {
            const bool is_central = header == &central;
            put32(*header, is_central ? 0x02014b50 : 0x04034b50);
            if (is_central) put16(*header, (3 << 8) | 63);
            put16(*header, 63);
            put16(*header, entry.flags);
            put16(*header, entry.method);
            put16(*header, 0);
            // DOS date with the year counted from 1980 in the top bits, then month and day. It is
            // constant, so equal entries give equal archives.
            put16(*header, (44 << 9) | (1 << 5) | 1);
            put32(*header, entry.crc);
            put32(*header, static_cast<std::uint32_t>(entry.data.size()));
            put32(*header, static_cast<std::uint32_t>(entry.size));
            put16(*header, static_cast<std::uint32_t>(entry.name.size()));
            put16(*header, static_cast<std::uint32_t>(entry.extra.size()));
            if (is_central) {
                put16(*header, 0);
                put16(*header, 0);
                put16(*header, 0);
                // The Unix mode belongs in the upper half of the external attributes: 0100644 is
                // 0x81a4 and is stored as 0x81a40000.
                put32(*header, entry.unix_mode << 16);
                put32(*header, offset);
            }
            *header += entry.name;
            *header += entry.extra;
        }
        archive += entry.data;
    }
    // Measured after the last entry's data and before the central directory is appended, so it is
    // where the directory starts.
    const auto central_offset = static_cast<std::uint32_t>(archive.size());
    archive += central;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The entry count appears twice, for this disk and for the whole archive; they agree because
    // there is only one disk.
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(central.size()));
    put32(archive, central_offset);
    put16(archive, 0);
    std::ofstream(path, std::ios::binary) << archive;
}

RawEntry stored_entry(const std::string& name, const std::string& content) {
    return {.name = name, .method = 0, .data = content, .crc = crc32_of(content), .size = content.size()};
}

// The entry data is a complete .xz stream with its own headers and CRC-64, separate from the
// CRC-32 kept in the ZIP headers.
RawEntry xz_entry(const std::string& name, const std::string& content) {
    std::string out(lzma_stream_buffer_bound(content.size()), '\0');
    size_t written = 0;
    if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(content.data()),
                                content.size(), reinterpret_cast<uint8_t*>(out.data()), &written,
                                out.size()) != LZMA_OK) {
        throw std::runtime_error("xz encoding failed");
    }
    out.resize(written);
    return {.name = name, .method = 95, .data = out, .crc = crc32_of(content), .size = content.size()};
}

RawEntry zstd_entry(const std::string& name, const std::string& content) {
    std::string out(ZSTD_compressBound(content.size()), '\0');
    const size_t written = ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3);
    if (ZSTD_isError(written)) throw std::runtime_error("zstd encoding failed");
    out.resize(written);
    return {.name = name, .method = 93, .data = out, .crc = crc32_of(content), .size = content.size()};
}

RawEntry lzma_entry(const std::string& name, const std::string& content) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    // The preset is loaded here only to learn its dictionary size, so the announced size matches
    // the one used for encoding.
    return lzma_entry_announcing(name, content, options.dict_size);
}

RawEntry lzma_entry_announcing(const std::string& name, const std::string& content, std::uint32_t dictionary) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, 6);
    const std::string stream = lzma_raw(content, options);
    // Changed only after encoding: the stream is built with the preset's dictionary, while the
    // properties written next announce the requested one.
    options.dict_size = dictionary;
    lzma_filter filter{LZMA_FILTER_LZMA1, &options};
    std::array<uint8_t, 5> properties{};
    if (lzma_properties_encode(&filter, properties.data()) != LZMA_OK) throw std::runtime_error("lzma properties");
    // Two version bytes, then the property length 5 as a little-endian 16-bit value. The list form
    // keeps the final zero byte.
    std::string data = {static_cast<char>(9), static_cast<char>(20), 5, 0};
    data.append(reinterpret_cast<const char*>(properties.data()), properties.size());
    data += stream;
    // No end-marker flag: the reader must not need it.
    return {.name = name, .method = 14, .data = data, .crc = crc32_of(content), .size = content.size()};
}

RawEntry deflate_entry(const std::string& name, const std::string& content) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    // The bound guarantees room for the result, so the compression call cannot run out of space.
    std::string out(libdeflate_deflate_compress_bound(compressor, content.size()), '\0');
    out.resize(libdeflate_deflate_compress(compressor, content.data(), content.size(), out.data(), out.size()));
    libdeflate_free_compressor(compressor);
    return {.name = name, .method = 8, .data = out, .crc = crc32_of(content), .size = content.size()};
}

RawEntry bzip2_entry(const std::string& name, const std::string& content) {
    // One percent plus 600 bytes is the margin libbzip2 asks for; the extra byte covers the
    // rounded-down division. For 1000 bytes this gives 1611.
    std::string out(content.size() + content.size() / 100 + 601, '\0');
    // Holds the buffer's capacity going in and the compressed length coming out.
    auto length = static_cast<unsigned>(out.size());
    if (BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(content.data()),
                                 static_cast<unsigned>(content.size()), 9, 0, 0) != BZ_OK) {
        throw std::runtime_error("bzip2 encoding failed");
    }
    out.resize(length);
    return {.name = name, .method = 12, .data = out, .crc = crc32_of(content), .size = content.size()};
}

RawEntry xz_entry_with_huge_dictionary(const std::string& name, const std::string& content) {
    RawEntry entry = xz_entry(name, content);
    // The block header follows the 12-byte stream header; its LZMA2 filter (id 0x21,
    // one property byte) carries the dictionary size, and a CRC-32 closes the header.
    std::string& data = entry.data;
    // The first header byte stores the size in four-byte units, minus one: a value of 2 means 12
    // bytes.
    const size_t header_size = (static_cast<unsigned char>(data[12]) + 1) * 4;
    const std::string header = data.substr(12, header_size);
    const auto filter = header.find("\x21\x01");
    if (filter == std::string::npos) throw std::runtime_error("no LZMA2 filter in the block header");
    // The match is relative to the block header, hence the 12; the 2 steps over the filter id and
    // the property length.
    data[12 + filter + 2] = 40;  // 4 GiB - 1
    // The checksum covers the header except its own last four bytes. Without a new one a decoder
    // would reject the header as corrupt before considering the dictionary size.
    const std::uint32_t crc = libdeflate_crc32(0, data.data() + 12, header_size - 4);
    for (int i = 0; i < 4; ++i) data[12 + header_size - 4 + i] = static_cast<char>(crc >> (8 * i));
    return entry;
}

RawEntry zstd_entry_with_window(const std::string& name, const std::string& content, int window_log) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // Without the content size the frame header carries a window descriptor byte.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 20);
    std::string out(ZSTD_compressBound(content.size()), '\0');
    const size_t written = ZSTD_compress2(context, out.data(), out.size(), content.data(), content.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(written)) throw std::runtime_error("zstd encoding failed");
    out.resize(written);
    // Byte 4 follows the magic number and describes the frame. With the single-segment bit set
    // there is no window descriptor, and the next write would overwrite something else.
    if ((static_cast<unsigned char>(out[4]) & 0x20) != 0) throw std::runtime_error("single-segment zstd frame");
    // The exponent above 10 fills the upper five bits and the fraction stays zero, so window_log
    // must lie between 10 and 41. For 27 the byte is 17 << 3, or 136.
    out[5] = static_cast<char>((window_log - 10) << 3);
    return {.name = name, .method = 93, .data = out, .crc = crc32_of(content), .size = content.size()};
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'. Empty text still yields an argument.
std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int run_quietly(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // A shell that did not exit normally, for instance one killed by a signal, is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_python(const std::string& script, const std::vector<std::string>& arguments) {
    const fs::path file = fs::temp_directory_path() / ("kestovar-script-" + std::to_string(::getpid()) + ".py");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before python3 opens it.
    std::ofstream(file) << script;
    std::string command = "python3 " + shell_quote(file.string());
    for (const auto& argument : arguments) command += " " + shell_quote(argument);
    const int status = std::system(command.c_str());
    fs::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The generator advances once per byte, so with one seed a shorter sample is a prefix of a longer
// one. Letters run from a to p, from the top four bits; noise first appears at offset 2048.
std::string sample_content(std::size_t size, unsigned seed) {
    std::string content(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence identical on every
        // platform.
        state = state * 1664525u + 1013904223u;
        // Every third kilobyte is noise; the rest repeats a short alphabet.
        content[i] = (i / 1024) % 3 == 2 ? static_cast<char>(state >> 24) : static_cast<char>('a' + (state >> 28));
    }
    return content;
}

void add_to_fuzz_corpus(const fs::path& archive) {
    const char* corpus = std::getenv("KESTOVAR_FUZZ_CORPUS");
    if (corpus == nullptr || *corpus == '\0') return;
    std::ifstream in(archive, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return;
    // Named by content, so that reruns of the tests add nothing twice.
    char name[48];
    // CRC and length form the name: 300 bytes with CRC 0x1a2b give 00001a2b-300.zip.
    std::snprintf(name, sizeof name, "%08x-%zu.zip", crc32_of(bytes), bytes.size());
    fs::create_directories(corpus);
    std::ofstream(fs::path(corpus) / name, std::ios::binary) << bytes;
}
