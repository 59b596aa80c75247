#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// One entry of a hand-built archive; `data` is stored as given (already compressed).
struct RawEntry {
    std::string name;  // raw bytes of the stored name
    std::uint16_t method = 0;
    std::string data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint16_t flags = 0;
    std::uint32_t unix_mode = 0100644;
    std::string extra;  // extra fields of both headers, as raw bytes
};

// A classic (non-Zip64) archive made of `entries`, marked as made on Unix.
void write_raw_zip(const fs::path& path, const std::vector<RawEntry>& entries);

std::uint32_t crc32_of(const std::string& bytes);
RawEntry stored_entry(const std::string& name, const std::string& content);
RawEntry deflate_entry(const std::string& name, const std::string& content);
RawEntry bzip2_entry(const std::string& name, const std::string& content);
RawEntry xz_entry(const std::string& name, const std::string& content);
RawEntry zstd_entry(const std::string& name, const std::string& content);
// ZIP's LZMA form: a 4-byte header, the 5 property bytes, a raw LZMA1 stream.
RawEntry lzma_entry(const std::string& name, const std::string& content);
// The same with the dictionary size its properties announce.
RawEntry lzma_entry_announcing(const std::string& name, const std::string& content, std::uint32_t dictionary);
// An XZ entry whose block header asks for a dictionary of 4 GiB.
RawEntry xz_entry_with_huge_dictionary(const std::string& name, const std::string& content);
// A Zstandard entry whose frame header asks for a window of 2^`window_log` bytes.
RawEntry zstd_entry_with_window(const std::string& name, const std::string& content, int window_log);

// Runs a python3 script with arguments; answers its exit status.
int run_python(const std::string& script, const std::vector<std::string>& arguments);
// Runs a command line through the shell with its output discarded; answers its exit status.
int run_quietly(const std::string& command);
std::string shell_quote(const std::string& text);

// With KESTOVAR_FUZZ_CORPUS naming a folder, keeps a copy of the archive there as a
// seed for the archive reader's fuzz target.
void add_to_fuzz_corpus(const fs::path& archive);

// Content that compresses to different degrees, deterministic for a seed.
std::string sample_content(std::size_t size, unsigned seed);
