#pragma once

#include "archive_reader.h"
#include "result.h"
#include "zip_error.h"

#include <cstdint>
#include <string_view>
#include <system_error>

// What an archive may declare before anything of it is inflated. The page's reader
// (ui/import/archive-limits.ts) holds the same numbers and refuses for the same reasons.
namespace kestovar::zip_utils {

inline constexpr std::uint64_t max_entries = 500000;
inline constexpr std::uint64_t max_total_bytes = std::uint64_t{4} << 30;
// An entry declaring more than `ratio_floor_bytes` may not declare more than this many
// times its compressed size: no real pack comes near it, a bomb always does.
inline constexpr std::uint64_t max_entry_ratio = 500;
inline constexpr std::uint64_t ratio_floor_bytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t max_directory_bytes = std::uint64_t{128} << 20;

// Why an archive is refused, in the words the page shows in English.
namespace refusal {
inline constexpr const char* not_an_archive = "it is not a ZIP archive";
inline constexpr const char* damaged_directory = "its list of entries is damaged";
inline constexpr const char* end_records_disagree = "its two end records list different entries";
inline constexpr const char* too_many_entries = "it holds more than 500000 entries";
inline constexpr const char* directory_too_large = "its list of entries is larger than 128 MiB";
inline constexpr const char* too_large = "its entries declare more than 4 GiB in all";
inline constexpr const char* entry_ratio = "an entry declares more than 500 times its compressed size";
inline constexpr const char* overlapping_entries = "two of its entries share the same bytes";
inline constexpr const char* entry_past_data = "an entry reaches past the archive's data";
}  // namespace refusal

// The refusal for `reason`, one of the reasons above: its text and the reason as its code.
Failure refusal_failure(ZipError reason);

// The page's name of a refusal above (its key under "pack.errors.import.refusal"); empty for another code.
std::string_view refusal_reason(const std::error_code& code);

// Checks the declared counts, sizes and places of the entries against the limits above.
Result<void> check_archive_limits(const CentralDirectory& directory);

}  // namespace kestovar::zip_utils
