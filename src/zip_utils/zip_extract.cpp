/*
 * Unpacks an archive in two stages. The central directory is read, checked against the limits,
 * planned entry by entry and measured against the free space; only then are entries extracted, on
 * one thread or on several through run_in_order. Reports and progress are given on the calling
 * thread in archive order. A fault either costs just its entry or is stored in that entry's slot
 * and raises a shared flag, after which entries not yet begun are passed over and Undo removes
 * what was written. Workers touch only the slots of their own index, so these need no lock.
 */
#include "zip_extract.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <unordered_set>

#include "archive_limits.h"
#include "archive_reader.h"
#include "entry_reader.h"
#include "extraction_plan.h"
#include "file_io.h"
#include "host_log.h"
#include "run_in_order.h"
#include "text.h"
#include "usable_cores.h"

namespace kestovar::zip_utils {

using kestovar::helpers::printable_name;
namespace {

namespace fs = std::filesystem;
using app::copy_utils::ContainedPath;

constexpr std::string_view log_target = "app::zip_utils";
constexpr auto progress_every = std::chrono::seconds(1);
// Both the run of indexes a worker takes at once and the number of files that earns one more
// thread.
constexpr size_t neighbour_run = 16;
constexpr size_t max_threads = 8;

// What one thread needs to extract entries.
struct Worker {
    app::copy_utils::FolderCache folders;
    // 64 KiB, kept for the worker's whole life so that entries do not allocate one each.
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(1 << 16);
    // Held while a large decoder runs, so that the workers together never need more
    // than one such decoder's memory.
    std::mutex* large_decoder = nullptr;
};

// Why a fault in one entry stops the whole extraction, for its message.
std::string stop_text(const std::string& name, const Failure& failure) {
    if (failure.code == ZipError::over_declared_size) return "an entry held more than it declared";
    // These two codes blame the archive's data; the remaining ones are worded as a failure to
    // write.
    const bool damaged = failure.code == ZipError::damaged_entry || failure.code == ZipError::ended_early;
    return "the entry " + printable_name(name) + (damaged ? " is damaged: " : " could not be written: ") + failure.text;
}

// A file that cannot be created because another entry holds its place is passed over; any other reason (no space,
// no permission) would fail every entry after it.
bool passes_over(const std::error_code& error) {
    return error == std::errc::not_a_directory || error == std::errc::is_a_directory || error == std::errc::file_exists;
}

// Streams the entry into its file. An entry that needs more memory than allowed leaves no
// file and is left out; any other fault stops the extraction, answered here.
std::optional<Failure> extract_file(EntryReader& reader, EntryWork& work, Worker& worker, std::string& report) {
    const ContainedPath& path = *work.path;
    const auto created = worker.folders.create_file(path);
    // A parent that could not be made is only reported; whether the entry fails is decided by the
    // descriptor below.
    if (created.parent_error) {
        report += "Error creating parent directory " + path.parent().full().string() + ": " +
                  created.parent_error.message() + "\n";
    }
    const int fd = created.fd;
    if (fd < 0) {
        report += "Error creating file " + path.full().string() + ": " + created.error.message() + "\n";
        // The entry is then missing from the target and told only in the report, while the
        // extraction goes on.
        if (passes_over(created.error)) return std::nullopt;
        return Failure{created.error.message(), created.error};
    }
    std::optional<Failure> failure;
    // Faults leave the loop rather than the function, so that the file is closed and removed below
    // in each case. A read of 0 bytes is the end of the entry.
    for (;;) {
        auto got = reader.read(worker.buffer.data(), worker.buffer.size());
        if (!got.ok()) {
            failure = std::move(got).failure();
            break;
        }
        if (got.value() == 0) break;
        if (auto written = kestovar::helpers::write_all(fd, worker.buffer.data(), got.value()); !written.ok()) {
            failure = std::move(written).failure();
            break;
        }
    }
    // Some file systems report a failed write only at the close, so its result counts too, unless
    // an earlier fault already gives the reason.
    if (::close(fd) != 0 && !failure) failure = kestovar::helpers::last_errno_failure();
    if (!failure) return std::nullopt;
    worker.folders.remove_file(path);
    report += "Error copying file " + path.full().string() + ": " + failure->text + "; the file was removed\n";
    // The limit can also be met while decoding, after the entry was opened; it is treated like a
    // refusal at the opening.
    if (failure->code == ZipError::over_memory_limit) {
        work.left_out = LeftOutReason::memory_limit;
        return std::nullopt;
    }
    return failure;
}

// Answers the fault that stops the extraction, if the entry has one.
std::optional<Failure> extract_entry(int fd, const CentralDirectory& directory, EntryWork& work, Worker& worker,
                                     std::string& report) {
    if (!work.path) return std::nullopt;
    if (work.folder) {
        // A folder that cannot be made does not stop the run; files meant for it meet their own
        // error when they are created.
        if (const auto made = app::copy_utils::create_folders(*work.path); !made.ok()) {
            report += "Error creating directory " + work.path->full().string() + ": " + made.error() + "\n";
        }
        return std::nullopt;
    }
    // Declared before the reader so that it is destroyed after it: the decoder's memory is given
    // back before another worker may start a large one.
    std::unique_lock<std::mutex> large_decoder;
    if (worker.large_decoder != nullptr && needs_large_decoder(*work.entry)) {
        large_decoder = std::unique_lock(*worker.large_decoder);
    }
    // Decoders are set up only now, for entries whose names passed.
    auto opened = open_entry(fd, directory, *work.entry);
    if (!opened.ok()) {
        // Entries a limit or an unknown method refuses are left out and told; a damaged or encrypted one stops it all.
        if (opened.code() == ZipError::over_memory_limit || opened.code() == ZipError::unknown_method) {
            report += "Skipping entry " + printable_name(work.name) + ": " + opened.error() + "\n";
            work.left_out =
                opened.code() == ZipError::unknown_method ? LeftOutReason::unknown_method : LeftOutReason::memory_limit;
            return std::nullopt;
        }
        return std::move(opened).failure();
    }
    return extract_file(*opened.value(), work, worker, report);
}

// What an extraction that stops half-way takes back: the folders it made and the files
// it wrote into folders that were there before.
class Undo {
public:
    // Notes, before anything is written, which folders on the entries' way do not exist yet.
    explicit Undo(const std::vector<EntryWork>& works) : written_(works.size()) {
        // Entries share most of their folders, so each place is looked up on disk once.
        std::unordered_set<std::string> seen;
        for (const auto& work : works) {
            if (!work.path) continue;
            fs::path place = work.path->root;
            // With the root itself missing, everything below it is new, and removing the root will
            // cover it.
            if (seen.insert(place.string()).second && !exists(place)) {
                new_folders_.push_back(place);
                continue;
            }
            // The last component of a file is its own name and not a folder: "a/b/c.txt" checks
            // "a" and "a/b".
            const size_t folders = work.folder ? work.path->components.size() : work.path->components.size() - 1;
            for (size_t i = 0; i < folders; ++i) {
                place /= work.path->components[i];
                if (!seen.insert(place.string()).second) continue;
                if (!exists(place)) {
                    new_folders_.push_back(place);
                    // Removing the topmost missing folder takes along all that is made beneath it,
                    // so the search need not go deeper.
                    break;
                }
            }
        }
    }

    void wrote(size_t i) { written_[i] = 1; }

    // Must run after the workers have ended, or they could write again behind it. Errors are
    // ignored, so one file that cannot be removed does not keep the rest; a marked file that was
    // never created is no error either.
    void take_back(const std::vector<EntryWork>& works) const {
        std::error_code error;
        for (size_t i = 0; i < works.size(); ++i) {
            if (written_[i] != 0) fs::remove(works[i].path->full(), error);
        }
        for (const auto& folder : new_folders_) fs::remove_all(folder, error);
    }

private:
    // Links are not followed, so a dangling link counts as existing. So does a place that cannot
    // be examined, because only a definite "not found" lets a folder be noted for removal.
    static bool exists(const fs::path& place) {
        std::error_code error;
        return fs::symlink_status(place, error).type() != fs::file_type::not_found;
    }

    std::vector<fs::path> new_folders_;
    // Not a vector<bool>, which packs neighbouring flags into shared storage, where two threads
    // marking different entries would race.
    std::vector<char> written_;  // one per entry, set from the worker threads
};

// The failure of an extraction, told to the host log too.
Failure extraction_failure(std::string line, std::error_code code) {
    // Logged before the return moves the text away.
    kestovar::host_log::error(line, log_target);
    return {std::move(line), code};
}

// For refusals made before any entry is extracted. The values attached to the cause are copied
// over, since extraction_failure carries only text and code.
Failure refused(const fs::path& archive, const Failure& why) {
    Failure failure = extraction_failure("Not extracting " + archive.string() + ": " + why.text, why.code);
    failure.values = why.values;
    return failure;
}

unsigned extraction_threads(const std::vector<EntryWork>& works) {
    const size_t files = static_cast<size_t>(
        std::count_if(works.begin(), works.end(), [](const EntryWork& work) { return work.path && !work.folder; }));
    // 15 files give 15 / 16 + 1 = 1 thread and 100 files give 7, which 4 usable cores would cut to
    // 4.
    const size_t wanted = std::min<size_t>({usable_cores(), max_threads, files / neighbour_run + 1});
    // A plan for which entries_meet holds also runs on one thread, where entries are written
    // strictly in archive order.
    if (wanted <= 1 || entries_meet(works)) return 1;
    return static_cast<unsigned>(wanted);
}

// Lines in the host log while a large extraction runs.
class Progress {
public:
    Progress(const fs::path& archive, size_t entries, std::uint64_t bytes)
        : archive_(archive.string()), entries_(entries), bytes_(bytes) {
        kestovar::host_log::info(
            "Extracting " + archive_ + ": " + std::to_string(entries_) + " entries, " + format_mebibytes(bytes_),
            log_target);
    }

    // Called on the calling thread alone, so plain counters are enough. They are raised before the
    // time check, so that a line that is skipped loses nothing from the next one.
    void advance(std::uint64_t bytes) {
        ++done_entries_;
        done_bytes_ += bytes;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_line_ < progress_every) return;
        last_line_ = now;
        kestovar::host_log::info("Extracting " + archive_ + ": " + std::to_string(done_entries_) + " of " +
                                     std::to_string(entries_) + " entries, " + format_mebibytes(done_bytes_) + " of " +
                                     format_mebibytes(bytes_),
                                 log_target);
    }

    void finish() const {
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start_;
        std::array<char, 32> seconds{};
        std::snprintf(seconds.data(), seconds.size(), "%.2f", took.count());
        kestovar::host_log::info(
            "Extracted " + archive_ + ": " + std::to_string(done_entries_) + " entries in " + seconds.data() + " s",
            log_target);
    }

private:
    std::string archive_;
    size_t entries_;
    std::uint64_t bytes_;
    size_t done_entries_ = 0;
    std::uint64_t done_bytes_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // Initialised from start_, which therefore has to be declared before it; the first progress
    // line comes a second into the run at the earliest.
    std::chrono::steady_clock::time_point last_line_ = start_;
};

}  // namespace

// The descriptor travels with the path, and extract_archive reads through the descriptor; the path
// serves its messages and the final deletion.
Result<ArchiveFile> open_archive(const fs::path& archive) {
    ArchiveFile file{.path = archive,
                     .fd = kestovar::helpers::FileDescriptor(::open(archive.c_str(), O_RDONLY | O_CLOEXEC))};
    if (!file.fd.valid()) return kestovar::helpers::last_errno_failure(archive);
    return file;
}

Result<void> extract_archive(ArchiveFile archive, const fs::path& target, const ExtractOptions& options,
                             std::ostream& reports, std::vector<LeftOutEntry>* left_out) {
    const fs::path& archive_path = archive.path;
    auto directory = read_central_directory(archive.fd.get());
    Result<void> checked = directory.ok() ? check_archive_limits(directory.value()) : directory.failure();
    if (!checked.ok()) return refused(archive_path, checked.failure());

    const app::copy_utils::RewriteRules rules{.path_to_replace = options.path_to_replace,
                                              .bp_folder_name = options.bp_folder_name,
                                              .rp_folder_name = options.rp_folder_name,
                                              .relocate = options.relocate};
    const ContainedPath root{.root = target};
    std::vector<EntryWork> works;
    // Sized in full at the start, so that workers can append to their own strings without the
    // vector ever moving.
    std::vector<std::string> entry_reports(directory.value().entries.size());
    works.reserve(directory.value().entries.size());
    const EntrySelection selection{
        .below = options.entries_below, .left_out = options.left_out, .left_out_folders = options.left_out_folders};
    // Entries that will not be extracted get a plan as well, which keeps one index valid for the
    // directory, plans, reports and stops.
    for (size_t i = 0; i < directory.value().entries.size(); ++i)
        works.push_back(plan_entry(directory.value().entries[i], rules, root, entry_reports[i], selection));

    const SpaceNeed need = space_needed(works);
    if (const auto room = check_free_space(target, need); !room.ok()) return refused(archive_path, room.failure());

    Progress progress(archive_path, works.size(), need.bytes);
    // Has to be built before the first entry is extracted; later, folders made by this run would
    // look as if they had been there before.
    Undo undo(works);
    std::atomic<bool> stopping = false;
    std::vector<std::optional<Failure>> stops(works.size());
    const auto extract = [&](size_t i, Worker& worker) {
        // Relaxed order is enough because the flag only saves work: an entry begun just before it
        // is seen simply finishes. The faults themselves are read after the workers have ended.
        if (stopping.load(std::memory_order_relaxed) || !works[i].path) return;
        // Marked before the extraction, so that a file broken off half-way is taken back too.
        if (!works[i].folder) undo.wrote(i);
        stops[i] = extract_entry(archive.fd.get(), directory.value(), works[i], worker, entry_reports[i]);
        if (stops[i]) stopping = true;
    };
    const auto done = [&](size_t i) {
        // run_in_order calls this only after the job for i has finished, so the worker no longer
        // touches the string.
        reports << entry_reports[i];
        // Folders and entries without a place count as entries but add no bytes.
        progress.advance(works[i].path && !works[i].folder ? works[i].entry->size : 0);
    };
    const unsigned threads = extraction_threads(works);
    if (threads > 1) {
        // Outlives the workers, because run_in_order joins its threads before it returns.
        std::mutex large_decoder;
        run_in_order(
            works.size(), threads, neighbour_run, [&] { return Worker{.large_decoder = &large_decoder}; }, extract,
            done);
    } else {
        // Its large_decoder stays null: with one thread there is never a second decoder to wait
        // for.
        Worker worker;
        for (size_t i = 0; i < works.size(); ++i) {
            extract(i, worker);
            done(i);
        }
    }
    progress.finish();
    // Of the faults the workers met before they stopped, the first in the archive's order is told.
    if (const auto stop = std::find_if(stops.begin(), stops.end(), [](const auto& one) { return one.has_value(); });
        stop != stops.end()) {
        undo.take_back(works);
        const std::string& name = works[static_cast<size_t>(stop - stops.begin())].name;
        Failure failure = extraction_failure("Stopped extracting " + archive_path.string() + ": " +
                                                 stop_text(name, **stop) + "; everything extracted was removed",
                                             (*stop)->code);
        return std::move(failure).naming("entry", name);
    }
    // Filled only when the extraction succeeds; a caller that does not want the list passes null.
    if (left_out != nullptr) {
        for (const auto& work : works)
            if (work.left_out) left_out->push_back({.name = work.name, .reason = *work.left_out});
    }
    // Reading is over, so the archive is closed before it may be deleted.
    archive.fd.reset();

    if (options.delete_file) {
        std::error_code error;
        fs::remove(archive_path, error);
        // The entries are already in place, so a failed deletion is reported and the result is
        // still success.
        if (error) reports << "Error deleting file " << archive_path.string() << ": " << error.message() << '\n';
    }
    return {};
}

}  // namespace kestovar::zip_utils
