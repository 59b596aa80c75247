#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "archive_builders.h"
#include "zip_error.h"

// The archives the import's measurements were made with, each 1 MB to 10 MB and
// declaring far more; built here, never inflated.
struct HostileArchive {
    std::string name;
    std::string reason;  // the refusal both readers give
    kestovar::zip_utils::ZipError code;
    void (*write)(const fs::path& path);
};
const std::vector<HostileArchive>& hostile_archives();

// A Deflate entry of `mebibytes` MiB of zeros, made without inflating them.
RawEntry zeros_entry(const std::string& name, unsigned mebibytes);

// An archive of `entries` whose directory lists `records`: each an entry and the index
// of the local record its offset points at.
void write_zip_with_records(const fs::path& path, const std::vector<RawEntry>& entries,
                            const std::vector<std::pair<RawEntry, size_t>>& records);
