/*
 * Builds a package archive under a temporary part name beside its destination and renames it into
 * place only once it is complete. open_package_output settles the real destination, creates the
 * part file and has its run recorded; write_package then takes that output by value, fills it
 * through write_archive, closes it and renames it. Until the rename succeeds, the destructor of
 * PackageOutput removes the part file, so a failed run leaves an existing archive as it was.
 */
#include "package_archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "host_log.h"
#include "parallel_deflate.h"
#include "part_files.h"
#include "zip_folders.h"
#include "zip_writer.h"

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;

constexpr const char* cannot_open_existing = "Error opening existing zip file";
constexpr const char* cannot_create = "Error creating zip file";

// Takes the error number as an argument, so that building the message cannot change errno before
// it is used.
Failure archive_failure(const char* what, int error) {
    return errno_failure(error, std::string(what) + kestovar::helpers::errno_text(error));
}

Result<void> write_archive(const PackageRequest& request, PackageOutput& output, const DeflateSettings& settings) {
    const int fd = output.file.get();
    ZipWriter writer(fd, dos_timestamp(std::chrono::system_clock::now()), Syncing::behind_the_writing);
    WalkRules rules{.excluded_folders = request.excluded_folders, .excluded_files = request.excluded_files};
    struct stat info {};
    // The part file, and below it the archive being replaced, may lie inside the packaged folder;
    // skipping them by device and inode keeps the archive from taking itself in, whatever path
    // leads there.
    if (::fstat(fd, &info) == 0) rules.skipped_files.push_back({info.st_dev, info.st_ino});
    if (output.existing) rules.skipped_files.push_back(output.existing->identity);

    const auto walk = [&](const AddEntry& add) { return zip_folders(request.folder, "", rules, add); };
    if (auto written = write_entries(walk, writer, settings); !written.ok()) return written;
    if (auto finished = writer.finish(); !finished.ok())
        return Failure{"cannot complete the archive: " + finished.error(), finished.code()};
    // The data reaches the disk before write_package renames the file, so the final name does not
    // come to stand for contents still unwritten.
    if (::fdatasync(fd) != 0) return archive_failure("cannot complete the archive: ", errno);
    return {};
}

}  // namespace

// A moved-from path need not be empty, so part_path is emptied explicitly; otherwise the
// destructor of the source could unlink the file that now belongs to this object.
PackageOutput::PackageOutput(PackageOutput&& other) noexcept
    : final_path(std::move(other.final_path)),
      part_path(std::exchange(other.part_path, {})),
      file(std::move(other.file)),
      existing(std::move(other.existing)),
      record(std::move(other.record)) {}

// The members go after this body, so the run record is deleted after the part file and a kill in
// between still leaves a record to clean up by.
PackageOutput::~PackageOutput() {
    file.reset();
    if (!part_path.empty()) ::unlink(part_path.c_str());
}

Result<PackageOutput> open_package_output(const fs::path& archive, const fs::path& records_folder) {
    PackageOutput output;
    output.final_path = archive;
    struct stat info {};
    if (::stat(archive.c_str(), &info) == 0) {
        std::error_code error;
        // Resolves symbolic links, so that the rename replaces the archive itself and not a link
        // to it.
        const fs::path real = fs::canonical(archive, error);
        if (error) return Failure{cannot_open_existing, error};
        if (S_ISDIR(info.st_mode)) return errno_failure(EISDIR, cannot_open_existing);
        // A rename needs write access to the folder alone, so without this check a read-only
        // archive would be replaced.
        if (::access(real.c_str(), W_OK) != 0) return errno_failure(errno, cannot_open_existing);
        output.final_path = real;
        output.existing = ExistingArchive{real, info.st_mode & 07777, {info.st_dev, info.st_ino}};
    }
    remove_stale_part_files(output.final_path);
    // A bare name such as "out.zip" has an empty parent path, which open would refuse.
    const fs::path folder = output.final_path.parent_path().empty() ? fs::path(".") : output.final_path.parent_path();
    const helpers::FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int attempt = 0; attempt < 8 && folder_fd.valid() && !output.file.valid(); ++attempt) {
        const std::string part = part_file_name(output.final_path.filename().string());
        // The record is started before the part file exists, so a kill between the two steps
        // cannot leave a part file that no record names.
        if (!records_folder.empty()) {
            // Without its record the run still writes; only a kill would then leave its part file.
            auto record = start_package_run_record(records_folder, folder, folder_fd.get(), part);
            if (record.ok())
                output.record = std::move(record).value();
            else
                kestovar::host_log::warn("Packaging without a record of its part file: " + record.error(), "zip_utils");
        }
        output.file.reset(::openat(folder_fd.get(), part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (output.file.valid()) {
            output.part_path = folder / part;
            record_part_file(output.record, output.file.get());
        }
        // Only a name already taken is worth another attempt with a new name; other errors end the
        // loop with errno intact for the failure below.
        if (!output.file.valid() && errno != EEXIST) break;
    }
    // Replacing an existing archive is opening it for writing, whichever step failed.
    if (!output.file.valid()) return errno_failure(errno, output.existing ? cannot_open_existing : cannot_create);
    // Held until the run ends, so that another run sees the part file is not stale.
    (void)::flock(output.file.get(), LOCK_EX | LOCK_NB);
    if (output.existing) (void)::fchmod(output.file.get(), output.existing->mode);
    return output;
}

Result<void> write_package(const PackageRequest& request, PackageOutput output, const DeflateSettings& settings) {
    try {
        KESTOVAR_CHECK(write_archive(request, output, settings));
    } catch (const std::system_error& error) {
        // The output's own threads could not start.
        return Failure{"cannot start a thread to write the archive: " + error.code().message(), error.code()};
    }
    // The descriptor is released first so that the destructor does not close it again, and the
    // result of close is checked because a write error may surface only there.
    if (::close(output.file.release()) != 0) return archive_failure("cannot complete the archive: ", errno);
    if (::rename(output.part_path.c_str(), output.final_path.c_str()) != 0)
        return archive_failure("cannot put the archive in place: ", errno);
    // The part name is gone after the rename, so clearing it leaves the destructor nothing to
    // unlink.
    output.part_path.clear();
    return {};
}

}  // namespace kestovar::zip_utils
