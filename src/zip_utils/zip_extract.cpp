#include "zip_extract.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <cstdio>
#include <ostream>

#include "archive_reader.h"
#include "contained_path.h"
#include "entry_names.h"
#include "entry_reader.h"
#include "file_io.h"
#include "free_space.h"
#include "host_log.h"
#include "name_rules.h"
#include "usable_cores.h"

namespace app::zip_utils {
namespace {

namespace fs = std::filesystem;
using copy_utils::ContainedPath;

constexpr std::string_view LOG_TARGET = "app::zip_utils";
constexpr auto PROGRESS_EVERY = std::chrono::seconds(1);
constexpr size_t NEIGHBOURS = 16;
constexpr size_t MAX_THREADS = 8;

// One entry of the archive on its way to the target.
struct EntryWork {
    const ArchiveEntry* entry = nullptr;
    std::string name;  // decoded, for the messages
    std::optional<ContainedPath> path;  // none: passed over
    bool folder = false;
};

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

// What one thread needs to extract entries.
struct Worker {
    copy_utils::FolderCache folders;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(1 << 16);
    // Held while a large decoder runs, so that the workers together never need more
    // than one such decoder's memory.
    std::mutex* large_decoder = nullptr;
};

// Streams the entry into its file. An entry that lies about its size, or needs more
// memory than allowed, leaves no file; other faults keep what was written.
void extract_file(EntryReader& reader, const ContainedPath& path, Worker& worker, std::string& report) {
    const auto created = worker.folders.create_file(path);
    if (created.parent_error) {
        report += "Error creating parent directory " + path.parent().full().string() + ": " +
                  created.parent_error.message() + "\n";
    }
    const int fd = created.fd;
    if (fd < 0) {
        report += "Error creating file " + path.full().string() + ": " + created.error.message() + "\n";
        return;
    }
    std::optional<ReadError> failure;
    for (;;) {
        ReadError error;
        const auto got = reader.read(worker.buffer.data(), worker.buffer.size(), error);
        if (!got) {
            failure = std::move(error);
            break;
        }
        if (*got == 0) break;
        if (!copy_utils::write_all(fd, worker.buffer.data(), *got)) {
            failure = ReadError{.text = copy_utils::errno_text(errno)};
            break;
        }
    }
    if (::close(fd) != 0 && !failure) failure = ReadError{.text = copy_utils::errno_text(errno)};
    if (!failure) return;
    if (failure->kind != ReadError::Kind::corrupt) {
        worker.folders.remove_file(path);
        failure->text += "; the file was removed";
    }
    report += "Error copying file " + path.full().string() + ": " + failure->text + "\n";
}

void extract_entry(int fd, const CentralDirectory& directory, const EntryWork& work, Worker& worker,
                   std::string& report) {
    if (!work.path) return;
    if (work.folder) {
        if (const auto error = copy_utils::create_folders(*work.path)) {
            report += "Error creating directory " + work.path->full().string() + ": " + error.message() + "\n";
        }
        return;
    }
    std::unique_lock<std::mutex> large_decoder;
    if (worker.large_decoder != nullptr && needs_large_decoder(*work.entry)) {
        large_decoder = std::unique_lock(*worker.large_decoder);
    }
    // Decoders are set up only now, for entries whose names passed.
    const auto opened = open_entry(fd, directory, *work.entry);
    if (!opened.reader) {
        if (!opened.refusal.empty()) report += "Skipping entry " + printable_name(work.name) + ": " + opened.refusal + "\n";
        return;
    }
    extract_file(*opened.reader, *work.path, worker, report);
}

// Whether two entries meet on disk (the same file twice, or a file where another
// needs a folder): their order then decides the result, so they must run in order.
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

// Runs `extract(i, worker)` for every entry on `threads` threads, each taking runs of
// neighbouring entries (they share folders), and `done(i)` in archive order.
void extract_in_parallel(size_t count, unsigned threads, const std::function<void(size_t, Worker&)>& extract,
                         const std::function<void(size_t)>& done) {
    std::atomic<size_t> next{0};
    std::vector<char> finished(count, 0);
    std::mutex mutex;
    std::condition_variable finished_one;
    std::mutex large_decoder;
    const auto work = [&] {
        Worker worker{.large_decoder = &large_decoder};
        for (;;) {
            const size_t first = next.fetch_add(NEIGHBOURS);
            if (first >= count) return;
            for (size_t i = first; i < std::min(count, first + NEIGHBOURS); ++i) {
                extract(i, worker);
                {
                    const std::lock_guard lock(mutex);
                    finished[i] = 1;
                }
                finished_one.notify_one();
            }
        }
    };
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    for (size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        finished_one.wait(lock, [&] { return finished[i] != 0; });
        lock.unlock();
        done(i);
    }
}

unsigned extraction_threads(const std::vector<EntryWork>& works) {
    const size_t files = static_cast<size_t>(
        std::count_if(works.begin(), works.end(), [](const EntryWork& work) { return work.path && !work.folder; }));
    const size_t wanted = std::min<size_t>({usable_cores(), MAX_THREADS, files / NEIGHBOURS + 1});
    if (wanted <= 1 || entries_meet(works)) return 1;
    return static_cast<unsigned>(wanted);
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
        const copy_utils::FileDescriptor archive(::open(archive_path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!archive.valid()) return false;
        const auto directory = read_central_directory(archive.get());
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
        const auto extract = [&](size_t i, Worker& worker) {
            extract_entry(archive.get(), *directory, works[i], worker, reports[i]);
        };
        const auto done = [&](size_t i) {
            errors << reports[i];
            progress.advance(works[i].path && !works[i].folder ? works[i].entry->size : 0);
        };
        const unsigned threads = extraction_threads(works);
        if (threads > 1) {
            extract_in_parallel(works.size(), threads, extract, done);
        } else {
            Worker worker;
            for (size_t i = 0; i < works.size(); ++i) {
                extract(i, worker);
                done(i);
            }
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
