/*
 * Refuses archives whose directory declares too much or places entries where they cannot be, and
 * gives each refusal its text and key. check_archive_limits returns at the first broken limit, so
 * the order of its checks decides which reason is reported. One table serves both lookups:
 * refusal_failure finds a row by position, refusal_reason by searching for the code.
 */
#include "archive_limits.h"

#include "zip_format.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kestovar::zip_utils {

namespace {

struct Refusal {
    ZipError reason;
    const char* text;
    std::string_view key;
};

constexpr std::array<Refusal, 9> refusals = {{
    {ZipError::not_an_archive, refusal::not_an_archive, "not_an_archive"},
    {ZipError::damaged_directory, refusal::damaged_directory, "damaged_directory"},
    {ZipError::end_records_disagree, refusal::end_records_disagree, "end_records_disagree"},
    {ZipError::too_many_entries, refusal::too_many_entries, "too_many_entries"},
    {ZipError::directory_too_large, refusal::directory_too_large, "directory_too_large"},
    {ZipError::too_large, refusal::too_large, "too_large"},
    {ZipError::entry_ratio, refusal::entry_ratio, "entry_ratio"},
    {ZipError::overlapping_entries, refusal::overlapping_entries, "overlapping_entries"},
    {ZipError::entry_past_data, refusal::entry_past_data, "entry_past_data"},
}};

// The refusals stand in the order of their reasons, which start at 1.
static_assert([] {
    // refusal_failure uses the reason as an index, so a misplaced row would give it another
    // reason's text; this stops the build instead.
    for (size_t i = 0; i < refusals.size(); ++i) {
        if (static_cast<size_t>(refusals[i].reason) != i + 1) return false;
    }
    return true;
}());

}  // namespace

// `at` throws for a reason without a row, including 0, where the subtraction wraps to the largest
// size_t.
Failure refusal_failure(ZipError reason) { return {refusals.at(static_cast<size_t>(reason) - 1).text, reason}; }

std::string_view refusal_reason(const std::error_code& code) {
    for (const Refusal& refusal : refusals) {
        if (code == refusal.reason) return refusal.key;
    }
    return {};
}

Result<void> check_archive_limits(const CentralDirectory& directory) {
    if (directory.entries.size() > max_entries) return refusal_failure(ZipError::too_many_entries);
    // Each entry's local header, name and data must end before the next entry begins, and
    // the last before the directory: the least room a record can take, whatever its extra field.
    std::vector<const ArchiveEntry*> by_place;
    by_place.reserve(directory.entries.size());
    for (const ArchiveEntry& entry : directory.entries) by_place.push_back(&entry);
    // Entries with the same offset become neighbours, and the first of them then fails the overlap
    // check, as its limit is its own start.
    std::stable_sort(by_place.begin(), by_place.end(), [](const ArchiveEntry* a, const ArchiveEntry* b) {
        return a->local_header_offset < b->local_header_offset;
    });
    for (size_t i = 0; i < by_place.size(); ++i) {
        const ArchiveEntry& entry = *by_place[i];
        const std::uint64_t end = directory.directory_offset;
        const std::uint64_t limit = i + 1 < by_place.size() ? by_place[i + 1]->local_header_offset : end;
        const std::uint64_t head = zip_format::local_header_size + entry.stored_name.size();
        // Each test keeps the subtraction in the next from wrapping. Adding the fields first could
        // overflow, since Zip64 values may come close to 2^64.
        if (entry.local_header_offset > end || entry.compressed_size > end - entry.local_header_offset ||
            head > end - entry.local_header_offset - entry.compressed_size) {
            return refusal_failure(ZipError::entry_past_data);
        }
        // The sum is at most `end` by now. With a head of 40 and 100 compressed bytes at offset 0,
        // the next entry may start at 140 but not at 139.
        if (entry.local_header_offset + head + entry.compressed_size > limit) {
            return refusal_failure(ZipError::overlapping_entries);
        }
    }
    std::uint64_t total = 0;
    for (const ArchiveEntry& entry : directory.entries) {
        // `total` stays within the maximum, so neither the subtraction nor the sum below can wrap.
        if (entry.size > max_total_bytes - total) return refusal_failure(ZipError::too_large);
        total += entry.size;
    }
    for (const ArchiveEntry& entry : directory.entries) {
        // Dividing the size avoids an overflowing product and copes with a compressed size of 0.
        // With 4000 compressed bytes, 2000499 passes and 2000500 is refused.
        if (entry.size > ratio_floor_bytes && entry.size / max_entry_ratio > entry.compressed_size) {
            return refusal_failure(ZipError::entry_ratio);
        }
    }
    return {};
}

}  // namespace kestovar::zip_utils
