#pragma once

#include "result.h"
#include "zip_error.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestovar::zip_utils {

// What an extraction is about to write.
struct SpaceNeed {
    std::uint64_t bytes = 0;  // the declared sizes of the files
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};

// "12.3 MiB"
std::string format_mebibytes(std::uint64_t bytes);

// Whether `need` fits, with a margin, on the file system that `target` (or its
// nearest existing parent) lies on. Fails with why not (ZipError::would_not_fit naming "needed" and "free",
// ZipError::too_many_files naming "files" and "room"); succeeds
// when it fits or the file system does not say.
Result<void> check_free_space(const std::filesystem::path& target, const SpaceNeed& need);

}  // namespace kestovar::zip_utils
