/*
 * Names the temporary file an archive is written to, recognises such names again and removes the
 * files whose writer is gone. Making a name and testing one both rest on kept_name and
 * suffix_size, so the file of an archive with a very long name is still matched to it. A leftover
 * is told from a file in use by trying its flock, so whoever writes one must hold that lock for as
 * long as the file matters.
 */
#include "part_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include "text.h"

namespace kestovar::zip_utils {
namespace {

constexpr size_t name_max_bytes = 255;
constexpr size_t random_digit_count = 12;
constexpr std::string_view part_ending = ".part";
// A dot, 12 digits and ".part" make 18 bytes, which leaves 237 of the 255 for the archive's name.
constexpr size_t suffix_size = 1 + random_digit_count + part_ending.size();

std::string random_digits() {
    std::array<unsigned char, random_digit_count / 2> bytes{};
    // A short or failed read falls back on the clock, whose six low bytes still make names differ
    // from one moment to the next.
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(ticks >> (8 * i));
    }
    return helpers::hex_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// As much of the archive's name as leaves room for the suffix, cut between characters.
std::string_view kept_name(std::string_view archive_name) {
    size_t keep = std::min(archive_name.size(), name_max_bytes - suffix_size);
    // A byte of the form 10xxxxxx continues a UTF-8 character, so a cut in front of it would split
    // that character. With 236 ASCII letters and then "é", the cut at 237 falls inside the "é" and
    // moves back to 236.
    while (keep > 0 && keep < archive_name.size() && (static_cast<unsigned char>(archive_name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return archive_name.substr(0, keep);
}

struct ListingCloser {
    void operator()(DIR* listing) const { closedir(listing); }
};

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string part_file_name(std::string_view archive_name) {
    return std::string(kept_name(archive_name)) + "." + random_digits() + std::string(part_ending);
}

bool is_part_file_name(std::string_view name) {
    if (name.size() < suffix_size || !name.ends_with(part_ending)) return false;
    const std::string_view suffix = name.substr(name.size() - suffix_size);
    return suffix[0] == '.' && std::all_of(suffix.begin() + 1, suffix.begin() + 1 + random_digit_count, is_hex_digit);
}

bool is_part_file_of(std::string_view name, std::string_view archive_name) {
    const std::string_view kept = kept_name(archive_name);
    // The exact length keeps "a.zip.old.<digits>.part" from counting as a part file of "a.zip".
    return name.size() == kept.size() + suffix_size && name.starts_with(kept) && is_part_file_name(name);
}

void remove_stale_part_files(const std::filesystem::path& archive) {
    const std::string archive_name = archive.filename().string();
    const int folder =
        ::open(archive.parent_path().empty() ? "." : archive.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    // On success the listing owns the descriptor and closes it; on failure it is still ours to
    // close.
    const std::unique_ptr<DIR, ListingCloser> listing(fdopendir(folder));
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (!is_part_file_of(entry->d_name, archive_name)) continue;
        // A symbolic link fails to open here, and a named pipe cannot block the open.
        const int part = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (part < 0) continue;
        // Getting the lock without waiting shows that nobody holds it; the name is removed before
        // the close gives the lock up.
        if (::flock(part, LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder, entry->d_name, 0);
        ::close(part);
    }
}

}  // namespace kestovar::zip_utils
