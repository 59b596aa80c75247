/*
 * Keeps a small record file for each packaging run, so that a part file left by a killed run can
 * be found and removed later. A run writes the folder's identity, its path and the part name
 * before the part file exists, then appends the part file's identity once it is open. It holds a
 * lock on the record meanwhile, and the destructor deletes the record when the run ends by itself.
 * remove_killed_package_runs takes a record whose lock is free as left over, removes the part file
 * if it still matches, and drops the record.
 */
#include "package_runs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "part_files.h"
#include "text.h"

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;
using helpers::FileDescriptor;
using helpers::FileIdentity;

constexpr std::string_view first_line = "kestovar packaging run";
constexpr std::string_view record_ending = ".run";
// Bounds what is read from one record; hexadecimal doubles a path, so one of 4096 bytes takes 8192
// digits and fits easily.
constexpr std::size_t most_record_bytes = 64 * 1024;

// Paths are any bytes but NUL and may hold line breaks: the record carries them in hexadecimal.
using helpers::hex_text;

// Turns two digits into one byte: "2f" gives 2 * 16 + 15 = 47, a slash. An odd length, an
// upper-case digit or another character refuses the whole text, while empty text gives empty
// bytes.
std::optional<std::string> bytes_of(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = value(hex[i]), low = value(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string identity_line(const struct stat& info) {
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + "\n";
}

// Reads back what identity_line wrote: "2049 131" gives device 2049 and inode 131. A missing or
// non-numeric field gives nothing.
std::optional<FileIdentity> identity_of(const std::string& line) {
    std::istringstream numbers(line);
    unsigned long long device = 0, inode = 0;
    if (!(numbers >> device >> inode)) return std::nullopt;
    return FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}

// The path serves to find the folder again, and the identity to prove that it is still the same
// one.
struct RecordedRun {
    FileIdentity folder;
    std::string folder_path;
    std::string part_name;
    std::optional<FileIdentity> part;  // absent when the run ended before it was written
};

std::optional<RecordedRun> parse_record(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    // Four lines are required; the fifth, the part file's identity, may be missing because it is
    // appended later.
    if (lines.size() < 4 || lines[0] != first_line) return std::nullopt;
    const auto folder = identity_of(lines[1]);
    auto folder_path = bytes_of(lines[2]);
    auto part_name = bytes_of(lines[3]);
    if (!folder || !folder_path || !part_name) return std::nullopt;
    return RecordedRun{*folder, std::move(*folder_path), std::move(*part_name),
                       lines.size() > 4 ? identity_of(lines[4]) : std::nullopt};
}

// Reads from offset 0 in one call; an empty file gives empty text, which parse_record then
// refuses.
std::optional<std::string> read_record(int fd) {
    std::string text(most_record_bytes, '\0');
    const ssize_t count = ::pread(fd, text.data(), text.size(), 0);
    if (count < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(count));
    return text;
}

FileIdentity identity(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The folder is the user's: its path may lead elsewhere by now, and its entries may have changed. Only the
// recorded file, found through the recorded folder, is removed; a name swapped between the check and the removal
// needs write access to that folder, which could remove the file anyway.
bool remove_recorded_part(const RecordedRun& run) {
    // A slash would let the name lead out of the recorded folder, and a name without the part file
    // form is not one to delete.
    if (run.part_name.find('/') != std::string::npos || !is_part_file_name(run.part_name)) return false;
    const FileDescriptor folder(::open(run.folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folder_info {};
    if (!folder.valid() || ::fstat(folder.get(), &folder_info) != 0 || identity(folder_info) != run.folder)
        return false;
    // O_NOFOLLOW refuses a symbolic link put under the name, and O_NONBLOCK keeps the open from
    // waiting if it is a FIFO.
    const FileDescriptor part(
        ::openat(folder.get(), run.part_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!part.valid() || ::fstat(part.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // With a recorded identity the file must be that very one; without it, the most that can be
    // asked is that the current effective user owns it.
    if (run.part ? identity(info) != *run.part : info.st_uid != ::geteuid()) return false;
    // A part file that is still locked belongs to a live run and stays.
    if (::flock(part.get(), LOCK_EX | LOCK_NB) != 0) return false;
    return ::unlinkat(folder.get(), run.part_name.c_str(), 0) == 0;
}

}  // namespace

PackageRunRecord::~PackageRunRecord() {
    if (!path.empty()) ::unlink(path.c_str());
}

Result<PackageRunRecord> start_package_run_record(const fs::path& records_folder, const fs::path& folder, int folder_fd,
                                                  std::string_view part_name) {
    struct stat folder_info {};
    if (::fstat(folder_fd, &folder_info) != 0) return helpers::last_errno_failure(folder);
    // A folder that is already there is fine; a missing parent is a failure, as only one level is
    // created.
    if (::mkdir(records_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return helpers::last_errno_failure(records_folder);
    PackageRunRecord record;
    // A part name ends in its own random digits, which name the record too.
    const std::string digits(part_name.substr(part_name.size() - 17, 12));
    const fs::path path = records_folder / (digits + std::string(record_ending));
    record.file.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!record.file.valid()) return helpers::last_errno_failure(path);
    // Set only after the exclusive open succeeded, so that a name clash does not make the
    // destructor delete another run's record.
    record.path = path;
    // Held until the run ends: a start meanwhile sees the run alive.
    (void)::flock(record.file.get(), LOCK_EX | LOCK_NB);
    const std::string text = std::string(first_line) + "\n" + identity_line(folder_info) + hex_text(folder.string()) +
                             "\n" + hex_text(part_name) + "\n";
    KESTOVAR_CHECK(helpers::write_all(record.file.get(), text.data(), text.size()));
    return record;
}

// The descriptor still stands after the first four lines, so this becomes the fifth. Nothing is
// reported on failure: the record then works without an identity, under the owner check.
void record_part_file(PackageRunRecord& record, int part_fd) {
    struct stat info {};
    if (!record.file.valid() || ::fstat(part_fd, &info) != 0) return;
    const std::string line = identity_line(info);
    (void)helpers::write_all(record.file.get(), line.data(), line.size());
}

// Returns the number of part files removed, not of records; a records folder that cannot be opened
// or listed counts as 0.
std::size_t remove_killed_package_runs(const fs::path& records_folder) {
    const FileDescriptor records(::open(records_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!records.valid()) return 0;
    auto entries = helpers::folder_entries(records.get());
    if (!entries.ok()) return 0;
    std::size_t removed = 0;
    for (const auto& [name, is_folder] : entries.value()) {
        if (is_folder || !name.ends_with(record_ending)) continue;
        const FileDescriptor record(
            ::openat(records.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!record.valid() || ::fstat(record.get(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (::flock(record.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its run is alive
        const auto text = read_record(record.get());
        const auto run = text ? parse_record(*text) : std::nullopt;
        // The record is deleted below even if it was unreadable or its part file was left alone,
        // so each leftover record is tried once.
        if (run && remove_recorded_part(*run)) ++removed;
        ::unlinkat(records.get(), name.c_str(), 0);
    }
    return removed;
}

}  // namespace kestovar::zip_utils
