#include "zip_extract.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ostream>

#include "archive_reader.h"
#include "contained_path.h"
#include "entry_names.h"
#include "entry_reader.h"
#include "free_space.h"
#include "host_log.h"
#include "name_rules.h"

namespace app::zip_utils {
namespace {

namespace fs = std::filesystem;
using copy_utils::ContainedPath;

constexpr std::string_view LOG_TARGET = "app::zip_utils";
constexpr auto PROGRESS_EVERY = std::chrono::seconds(1);

std::string error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

class ArchiveFile {
public:
    explicit ArchiveFile(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ArchiveFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// One entry of the archive on its way to the target.
struct EntryWork {
    const ArchiveEntry* entry = nullptr;
    std::string name;  // decoded, for the messages
    std::optional<ContainedPath> path;  // none: passed over
    bool folder = false;
};

bool write_all(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Decides where an entry goes, or that it is passed over (with a line in `report`
// where the reason is worth telling).
EntryWork plan_entry(const ArchiveEntry& entry, const copy_utils::RewriteRules& rules, const ContainedPath& root,
                     std::string& report) {
    EntryWork work{.entry = &entry};
    if (entry.stored_name.find('\0') != std::string::npos) {
        report += "Skipping entry " + printable_name(entry.stored_name) + ": its name holds a NUL byte\n";
        return work;
    }
    const DecodedName decoded = decode_entry_name(entry.stored_name, entry.utf8(), entry.unicode_path);
    work.name = decoded.text;
    if (copy_utils::is_macos_leftover(work.name)) return work;
    if (decoded.repaired) {
        report += "Entry name " + printable_name(entry.stored_name) + " is not valid UTF-8; extracting it as " +
                  printable_name(work.name) + "\n";
    }
    auto path = copy_utils::contain(root, copy_utils::rewrite_name(work.name, rules),
                                    copy_utils::Separators::slash_and_backslash);
    if (!path) {
        report += "Skipping entry " + printable_name(work.name) + ": its name leads outside the target folder\n";
        return work;
    }
    const size_t length = path->full().native().size();
    if (length >= PATH_MAX) {
        report += "Skipping entry " + printable_name(work.name) + ": its path of " + std::to_string(length) +
                  " bytes is longer than the system allows (" + std::to_string(PATH_MAX - 1) + ")\n";
        return work;
    }
    if (entry.is_unix_link()) {
        report += "Skipping entry " + printable_name(work.name) + ": links are not extracted\n";
        return work;
    }
    work.folder = work.name.ends_with('/') || work.name.ends_with('\\');
    work.path = std::move(path);
    return work;
}

// Streams the entry into its file. An entry that lies about its size, or needs more
// memory than allowed, leaves no file; other faults keep what was written.
void extract_file(EntryReader& reader, const ContainedPath& path, std::string& report) {
    const auto created = copy_utils::create_file(path);
    if (created.parent_error) {
        report += "Error creating parent directory " + path.parent().full().string() + ": " +
                  created.parent_error.message() + "\n";
    }
    const int fd = created.fd;
    if (fd < 0) {
        report += "Error creating file " + path.full().string() + ": " + created.error.message() + "\n";
        return;
    }
    std::array<std::uint8_t, 1 << 16> buffer{};
    std::optional<ReadError> failure;
    for (;;) {
        ReadError error;
        const auto got = reader.read(buffer.data(), buffer.size(), error);
        if (!got) {
            failure = std::move(error);
            break;
        }
        if (*got == 0) break;
        if (!write_all(fd, buffer.data(), *got)) {
            failure = ReadError{.text = error_text(errno)};
            break;
        }
    }
    if (::close(fd) != 0 && !failure) failure = ReadError{.text = error_text(errno)};
    if (!failure) return;
    if (failure->kind != ReadError::Kind::corrupt) {
        copy_utils::remove_file(path);
        failure->text += "; the file was removed";
    }
    report += "Error copying file " + path.full().string() + ": " + failure->text + "\n";
}

void extract_entry(int fd, const CentralDirectory& directory, const EntryWork& work, std::string& report) {
    if (!work.path) return;
    if (work.folder) {
        if (const auto error = copy_utils::create_folders(*work.path)) {
            report += "Error creating directory " + work.path->full().string() + ": " + error.message() + "\n";
        }
        return;
    }
    // Decoders are set up only now, for entries whose names passed.
    const auto opened = open_entry(fd, directory, *work.entry);
    if (!opened.reader) {
        if (!opened.refusal.empty()) report += "Skipping entry " + printable_name(work.name) + ": " + opened.refusal + "\n";
        return;
    }
    extract_file(*opened.reader, *work.path, report);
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

// Lines in the host log while a large extraction runs.
class Progress {
public:
    Progress(const fs::path& archive, size_t entries, std::uint64_t bytes)
        : archive_(archive.string()), entries_(entries), bytes_(bytes) {
        kestovar::host_log::info("Extracting " + archive_ + ": " + std::to_string(entries_) + " entries, " +
                                     format_mebibytes(bytes_),
                                 LOG_TARGET);
    }

    void advance(std::uint64_t bytes) {
        ++done_entries_;
        done_bytes_ += bytes;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_line_ < PROGRESS_EVERY) return;
        last_line_ = now;
        kestovar::host_log::info("Extracting " + archive_ + ": " + std::to_string(done_entries_) + " of " +
                                     std::to_string(entries_) + " entries, " + format_mebibytes(done_bytes_) + " of " +
                                     format_mebibytes(bytes_),
                                 LOG_TARGET);
    }

    void finish() const {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        std::array<char, 32> seconds{};
        std::snprintf(seconds.data(), seconds.size(), "%.2f", took.count());
        kestovar::host_log::info(
            "Extracted " + archive_ + ": " + std::to_string(done_entries_) + " entries in " + seconds.data() + " s",
            LOG_TARGET);
    }

private:
    std::string archive_;
    size_t entries_;
    std::uint64_t bytes_;
    size_t done_entries_ = 0;
    std::uint64_t done_bytes_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_line_ = start_;
};

}  // namespace

bool extract_archive(const fs::path& archive_path, const fs::path& target, const ExtractOptions& options,
                     std::ostream& errors) {
    {
        const ArchiveFile archive(archive_path);
        if (archive.fd() < 0) return false;
        const auto directory = read_central_directory(archive.fd());
        if (!directory) return false;

        const copy_utils::RewriteRules rules{.path_to_replace = options.path_to_replace,
                                             .bp_folder_name = options.bp_folder_name,
                                             .rp_folder_name = options.rp_folder_name,
                                             .relocate = options.relocate};
        const ContainedPath root{.root = target};
        std::vector<EntryWork> works;
        std::vector<std::string> reports(directory->entries.size());
        works.reserve(directory->entries.size());
        for (size_t i = 0; i < directory->entries.size(); ++i) {
            works.push_back(plan_entry(directory->entries[i], rules, root, reports[i]));
        }

        const SpaceNeed need = space_needed(works);
        if (const auto lacking = lacking_space(target, need)) {
            const std::string line = "Not extracting " + archive_path.string() + ": " + *lacking;
            errors << line << '\n';
            kestovar::host_log::error(line, LOG_TARGET);
            return false;
        }

        Progress progress(archive_path, works.size(), need.bytes);
        for (size_t i = 0; i < works.size(); ++i) {
            extract_entry(archive.fd(), *directory, works[i], reports[i]);
            errors << reports[i];
            progress.advance(works[i].path && !works[i].folder ? works[i].entry->size : 0);
        }
        progress.finish();
    }

    if (options.delete_file) {
        std::error_code error;
        fs::remove(archive_path, error);
        if (error) errors << "Error deleting file " << archive_path.string() << ": " << error.message() << '\n';
    }
    return true;
}

}  // namespace app::zip_utils
