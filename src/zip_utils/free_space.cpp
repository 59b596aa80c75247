/*
 * Converts the bytes, files and folders about to be written into blocks and file slots, and
 * compares both with what statvfs reports. The target may not exist yet, so the lookup climbs from
 * its absolute path to the nearest existing ancestor. When no figures can be read, the check
 * succeeds and lets the write itself find out.
 */
#include "free_space.h"

#include <sys/statvfs.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;

// Room kept beyond the estimate: file-system metadata grows with what is written.
constexpr std::uint64_t margin_bytes = std::uint64_t{1} << 20;
constexpr std::uint64_t margin_share = 32;

std::optional<struct statvfs> file_system_of(fs::path place) {
    for (;;) {
        struct statvfs info {};
        if (::statvfs(place.c_str(), &info) == 0) return info;
        // Only a missing path is worth climbing from; any other error, or reaching the root, ends
        // the search without an answer.
        if (errno != ENOENT || !place.has_relative_path()) return std::nullopt;
        place = place.parent_path();
    }
}

}  // namespace

std::string format_mebibytes(std::uint64_t bytes) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return text.data();
}

Result<void> check_free_space(const fs::path& target, const SpaceNeed& need) {
    const auto info = file_system_of(fs::absolute(target));
    if (!info || info->f_frsize == 0) return {};
    const std::uint64_t block = info->f_bsize > 0 ? info->f_bsize : info->f_frsize;
    // Every file takes whole blocks, every folder at least one.
    const std::uint64_t blocks = need.bytes / block + need.files + need.folders;
    // statvfs counts free space in f_frsize units, so it is converted to the block size used for
    // the need.
    const std::uint64_t free_blocks = static_cast<std::uint64_t>(info->f_bavail) * info->f_frsize / block;
    const std::uint64_t margin = blocks / margin_share + margin_bytes / block;
    // With 4096-byte blocks, 40,960,000 bytes in 100 files and 10 folders make 10,110 blocks and a
    // margin of 315 + 256 = 571. Testing `blocks` first keeps the unsigned subtraction from
    // wrapping.
    if (blocks > free_blocks || margin > free_blocks - blocks) {
        const std::string needed = format_mebibytes((blocks + margin) * block);
        const std::string free = format_mebibytes(free_blocks * block);
        return Failure{
            "it needs about " + needed + " and the file system of " + target.string() + " has " + free + " free",
            ZipError::would_not_fit}
            .naming("needed", needed)
            .naming("free", free);
    }
    const std::uint64_t entries = need.files + need.folders;
    // A total of zero means the file system reports no fixed number of file slots, so there is
    // nothing to compare.
    if (info->f_files > 0 && entries > info->f_favail) {
        return Failure{"it holds " + std::to_string(entries) + " files and folders and the file system of " +
                           target.string() + " has room for " + std::to_string(info->f_favail) + " more",
                       ZipError::too_many_files}
            .naming("files", std::to_string(entries))
            .naming("room", std::to_string(info->f_favail));
    }
    return {};
}

}  // namespace kestovar::zip_utils
