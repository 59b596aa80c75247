#pragma once

#include "result.h"

#include <filesystem>

namespace kestovar::zip_utils {

// Copies the archive at `from` to `to`, byte for byte, when it reads as an archive within
// the limits of archive_limits.h. The copy is written beside `to` as a part file and
// renamed over it once whole, so `to` is never half written.
Result<void> copy_archive(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kestovar::zip_utils
