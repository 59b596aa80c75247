#include "archive_limits.h"

#include "zip_format.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace kestovar::zip_utils {

std::string_view refusal_reason(std::string_view refusal_text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> reasons = {{
        {refusal::not_an_archive, "not_an_archive"},
        {refusal::damaged_directory, "damaged_directory"},
        {refusal::end_records_disagree, "end_records_disagree"},
        {refusal::too_many_entries, "too_many_entries"},
        {refusal::directory_too_large, "directory_too_large"},
        {refusal::too_large, "too_large"},
        {refusal::entry_ratio, "entry_ratio"},
        {refusal::overlapping_entries, "overlapping_entries"},
        {refusal::entry_past_data, "entry_past_data"},
    }};
    for (const auto& [text, reason] : reasons) {
        if (text == refusal_text) return reason;
    }
    return {};
}

Result<void> check_archive_limits(const CentralDirectory& directory) {
    if (directory.entries.size() > max_entries) return Failure{refusal::too_many_entries};
    // Each entry's local header, name and data must end before the next entry begins, and
    // the last before the directory: the least room a record can take, whatever its extra field.
    std::vector<const ArchiveEntry*> by_place;
    by_place.reserve(directory.entries.size());
    for (const ArchiveEntry& entry : directory.entries) by_place.push_back(&entry);
    std::stable_sort(by_place.begin(), by_place.end(), [](const ArchiveEntry* a, const ArchiveEntry* b) {
        return a->local_header_offset < b->local_header_offset;
    });
    for (size_t i = 0; i < by_place.size(); ++i) {
        const ArchiveEntry& entry = *by_place[i];
        const std::uint64_t end = directory.directory_offset;
        const std::uint64_t limit = i + 1 < by_place.size() ? by_place[i + 1]->local_header_offset : end;
        const std::uint64_t head = zip_format::local_header_size + entry.stored_name.size();
        if (entry.local_header_offset > end || entry.compressed_size > end - entry.local_header_offset ||
            head > end - entry.local_header_offset - entry.compressed_size) {
            return Failure{refusal::entry_past_data};
        }
        if (entry.local_header_offset + head + entry.compressed_size > limit) {
            return Failure{refusal::overlapping_entries};
        }
    }
    std::uint64_t total = 0;
    for (const ArchiveEntry& entry : directory.entries) {
        if (entry.size > max_total_bytes - total) return Failure{refusal::too_large};
        total += entry.size;
    }
    for (const ArchiveEntry& entry : directory.entries) {
        if (entry.size > ratio_floor_bytes && entry.size / max_entry_ratio > entry.compressed_size) {
            return Failure{refusal::entry_ratio};
        }
    }
    return {};
}

}  // namespace kestovar::zip_utils
