#pragma once

#include "result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace kestovar::commands {

// Why a range is not read, beside the errno of a failed open or read.
enum class FileRangeError {
    too_long = 1,  // more than one read gives
    not_a_file,    // a folder, a device, a pipe
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(FileRangeError reason) {
    switch (reason) {
        case FileRangeError::too_long:
            return "the range is longer than one read gives";
        case FileRangeError::not_a_file:
            return "it is not a regular file";
    }
    return {};
}

}  // namespace kestovar::commands

KESTOVAR_REASONS(kestovar::commands, FileRangeError, "file range")

namespace kestovar::commands {

// The most one range read gives: an archive's whole list of entries fits.
inline constexpr std::uint64_t max_range_bytes = (std::uint64_t{128} << 20) + (std::uint64_t{1} << 20);

// Up to `length` bytes of the file from `offset`; fewer where the file ends before.
Result<std::string> read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length);

}  // namespace kestovar::commands
