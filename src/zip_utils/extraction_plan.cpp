#include "extraction_plan.h"

#include <limits.h>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "entry_names.h"
#include "text.h"

namespace kestovar::zip_utils {

using kestovar::helpers::printable_name;

bool EntrySelection::takes(const std::string& name) const {
    if (below && !name.starts_with(*below)) return false;
    if (std::any_of(left_out_folders.begin(), left_out_folders.end(),
                    [&](const std::string& folder) { return name.starts_with(folder); }))
        return false;
    return std::none_of(left_out.begin(), left_out.end(),
                        [&](const std::string& text) { return name.find(text) != std::string::npos; });
}

EntryWork plan_entry(const ArchiveEntry& entry, const app::copy_utils::RewriteRules& rules,
                     const app::copy_utils::ContainedPath& root, std::string& report, const EntrySelection& selection) {
    EntryWork work{.entry = &entry};
    if (entry.stored_name.find('\0') != std::string::npos) {
        report += "Skipping entry " + printable_name(entry.stored_name) + ": its name holds a NUL byte\n";
        work.name = kestovar::helpers::to_valid_utf8(printable_name(entry.stored_name));
        work.left_out = LeftOutReason::nul;
        return work;
    }
    const DecodedName decoded = decode_entry_name(entry.stored_name, entry.utf8(), entry.unicode_path);
    work.name = decoded.text;
    // Some Windows tools store "\" between the segments: the page's analysis reads such names with "/", and so
    // must the selection and the rewriting here.
    const bool folder = work.name.ends_with('/') || work.name.ends_with('\\');
    std::replace(work.name.begin(), work.name.end(), '\\', '/');
    // The selection and the rewriting read the name as the extraction resolves it.
    work.name = without_empty_segments(work.name);
    if (work.name.empty() || app::copy_utils::is_macos_leftover(work.name) || !selection.takes(work.name)) return work;
    // A newline, an escape or a bidirectional override can make a name pass for another.
    if (kestovar::helpers::has_control_characters(work.name)) {
        report += "Skipping entry " + printable_name(work.name) + ": its name holds control characters\n";
        work.left_out = LeftOutReason::control_characters;
        return work;
    }
    if (decoded.repaired) {
        report += "Entry name " + printable_name(entry.stored_name) + " is not valid UTF-8; extracting it as " +
                  printable_name(work.name) + "\n";
    }
    // A ".." that stays inside could still put an entry in place of one the analysis read, or into a pack
    // folder that was left out; the page passes such names over, and so does the extraction.
    auto path = steps_back(work.name) ? std::nullopt
                                      : app::copy_utils::contain(root, app::copy_utils::rewrite_name(work.name, rules),
                                                                 app::copy_utils::Separators::slash_and_backslash);
    if (!path) {
        report += "Skipping entry " + printable_name(work.name) + ": its name leads outside the target folder\n";
        work.left_out = LeftOutReason::leads_outside;
        return work;
    }
    const size_t length = path->full_length();
    if (length >= PATH_MAX) {
        report += "Skipping entry " + printable_name(work.name) + ": its path of " + std::to_string(length) +
                  " bytes is longer than the system allows (" + std::to_string(PATH_MAX - 1) + ")\n";
        work.left_out = LeftOutReason::path_too_long;
        return work;
    }
    // A longer name part cannot be created on any common file system.
    const auto& parts = path->components;
    if (const auto part =
            std::find_if(parts.begin(), parts.end(), [](const std::string& c) { return c.size() > NAME_MAX; });
        part != parts.end()) {
        report += "Skipping entry " + printable_name(work.name) + ": a part of its name is " +
                  std::to_string(part->size()) + " bytes long, more than the system allows (" +
                  std::to_string(NAME_MAX) + ")\n";
        work.left_out = LeftOutReason::name_too_long;
        return work;
    }
    if (entry.is_unix_link()) {
        report += "Skipping entry " + printable_name(work.name) + ": links are not extracted\n";
        work.left_out = LeftOutReason::link;
        return work;
    }
    work.folder = folder;
    work.path = std::move(path);
    return work;
}

bool entries_meet(const std::vector<EntryWork>& works) {
    std::unordered_set<std::string> files;
    std::unordered_set<std::string> folders;
    for (const auto& work : works) {
        if (!work.path) continue;
        const auto& components = work.path->components;
        std::string key;
        for (size_t i = 0; i < components.size(); ++i) {
            if (i > 0) key += '/';
            key += components[i];
            if (i + 1 < components.size() || work.folder) folders.insert(key);
        }
        if (!work.folder && !files.insert(key).second) return true;
    }
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) { return folders.contains(file); });
}

SpaceNeed space_needed(const std::vector<EntryWork>& works) {
    SpaceNeed need;
    for (const auto& work : works) {
        if (!work.path) continue;
        if (work.folder) {
            ++need.folders;
            continue;
        }
        ++need.files;
        const std::uint64_t size = work.entry->size;
        need.bytes = size > UINT64_MAX - need.bytes ? UINT64_MAX : need.bytes + size;
    }
    return need;
}

}  // namespace kestovar::zip_utils
