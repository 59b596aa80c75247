#include "archive_builders.h"

#include <libdeflate.h>
#include <lzma.h>
#include <sys/wait.h>
#include <zstd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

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
        const auto offset = static_cast<std::uint32_t>(archive.size());
        for (std::string* header : {&archive, &central}) {
            const bool is_central = header == &central;
            put32(*header, is_central ? 0x02014b50 : 0x04034b50);
            if (is_central) put16(*header, (3 << 8) | 63);
            put16(*header, 63);
            put16(*header, entry.flags);
            put16(*header, entry.method);
            put16(*header, 0);
            put16(*header, (44 << 9) | (1 << 5) | 1);
            put32(*header, entry.crc);
            put32(*header, static_cast<std::uint32_t>(entry.data.size()));
            put32(*header, static_cast<std::uint32_t>(entry.size));
            put16(*header, static_cast<std::uint32_t>(entry.name.size()));
            put16(*header, 0);
            if (is_central) {
                put16(*header, 0);
                put16(*header, 0);
                put16(*header, 0);
                put32(*header, entry.unix_mode << 16);
                put32(*header, offset);
            }
            *header += entry.name;
        }
        archive += entry.data;
    }
    const auto central_offset = static_cast<std::uint32_t>(archive.size());
    archive += central;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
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
    lzma_filter filter{LZMA_FILTER_LZMA1, &options};
    std::array<uint8_t, 5> properties{};
    if (lzma_properties_encode(&filter, properties.data()) != LZMA_OK) throw std::runtime_error("lzma properties");
    std::string data = {static_cast<char>(9), static_cast<char>(20), 5, 0};
    data.append(reinterpret_cast<const char*>(properties.data()), properties.size());
    data += lzma_raw(content, options);
    // No end-marker flag: the reader must not need it.
    return {.name = name, .method = 14, .data = data, .crc = crc32_of(content), .size = content.size()};
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

int run_quietly(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_python(const std::string& script, const std::vector<std::string>& arguments) {
    const fs::path file = fs::temp_directory_path() / ("kestovar-script-" + std::to_string(::getpid()) + ".py");
    std::ofstream(file) << script;
    std::string command = "python3 " + shell_quote(file.string());
    for (const auto& argument : arguments) command += " " + shell_quote(argument);
    const int status = std::system(command.c_str());
    fs::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string sample_content(std::size_t size, unsigned seed) {
    std::string content(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // Every third kilobyte is noise; the rest repeats a short alphabet.
        content[i] = (i / 1024) % 3 == 2 ? static_cast<char>(state >> 24) : static_cast<char>('a' + (state >> 28));
    }
    return content;
}
