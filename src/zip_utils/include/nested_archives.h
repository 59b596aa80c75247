#pragma once

#include "result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestovar::zip_utils {

// An add-on often holds its packs zipped again: an entry named "*.mcpack", "*.mcworld" or
// "*.mctemplate" (in any case) is read as a folder named after it without its extension.
bool is_nested_archive_name(std::string_view name);

// Why an archive was not unpacked.
struct NestedRefusal {
    std::string entry;   // the nested archive at fault; empty when it is the archive itself
    std::string reason;  // the page's name of the refusal (refusal_reason), or "unreadable_entry"
};

// Writes `target` (renamed into place once whole): the entries of `archive`, each nested archive
// in its place as the folder of its entries, one level deep. Entries are copied as they are
// compressed, so the archive written declares what its parts declared, and both readers check
// it within the same limits. Each nested archive is inflated, never past what it declares, into
// an unnamed file beside `target` that goes when it is closed. Answers the refusal, writing
// nothing, when the archive or a nested one is unreadable or passes a limit (nested content
// counts towards the whole); fails on an I/O error.
Result<std::optional<NestedRefusal>> unpack_nested_archives(const std::filesystem::path& archive,
                                                            const std::filesystem::path& target);

}  // namespace kestovar::zip_utils
