#include "package_archive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ostream>

#include "file_io.h"
#include "parallel_deflate.h"
#include "part_files.h"
#include "zip_folders.h"
#include "zip_writer.h"

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;

// The archive being replaced, when there is one: its real place (links followed) and mode.
struct ExistingArchive {
    fs::path path;
    mode_t mode = 0;
    FileIdentity identity;
};

struct Output {
    fs::path final_path;
    fs::path temporary_path;
    int fd = -1;
    std::optional<ExistingArchive> existing;
};

std::optional<Output> open_output(const fs::path& archive, std::ostream& out) {
    Output output{.final_path = archive};
    struct stat info {};
    if (::stat(archive.c_str(), &info) == 0) {
        std::error_code error;
        const fs::path real = fs::canonical(archive, error);
        if (error || S_ISDIR(info.st_mode) || ::access(real.c_str(), W_OK) != 0) {
            out << "Error opening existing zip file" << std::endl;
            return std::nullopt;
        }
        output.final_path = real;
        output.existing = ExistingArchive{real, info.st_mode & 07777, {info.st_dev, info.st_ino}};
    }
    remove_stale_part_files(output.final_path);
    for (int attempt = 0; attempt < 8 && output.fd < 0; ++attempt) {
        output.temporary_path = output.final_path.parent_path() / part_file_name(output.final_path.filename().string());
        output.fd = ::open(output.temporary_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (output.fd < 0 && errno != EEXIST) break;
    }
    // Held until the run ends, so that another run sees the part file is not stale.
    if (output.fd >= 0) (void)::flock(output.fd, LOCK_EX | LOCK_NB);
    if (output.fd < 0) {
        // Replacing an existing archive is opening it for writing, whichever step failed.
        out << (output.existing ? "Error opening existing zip file" : "Error creating zip file") << std::endl;
        return std::nullopt;
    }
    if (output.existing) (void)::fchmod(output.fd, output.existing->mode);
    return output;
}

Result<void> write_archive(const PackageRequest& request, Output& output, const DeflateSettings& settings) {
    ZipWriter writer(output.fd, dos_timestamp(std::chrono::system_clock::now()), Syncing::behind_the_writing);
    WalkRules rules{.excluded_folders = request.excluded_folders, .excluded_files = request.excluded_files};
    struct stat info {};
    if (::fstat(output.fd, &info) == 0) rules.skipped_files.push_back({info.st_dev, info.st_ino});
    if (output.existing) rules.skipped_files.push_back(output.existing->identity);

    const auto walk = [&](const AddEntry& add) { return zip_folders(request.folder, "", rules, add); };
    if (auto written = write_entries(walk, writer, settings); !written.ok()) return written;
    if (auto finished = writer.finish(); !finished.ok())
        return Failure{"cannot complete the archive: " + finished.error()};
    if (::fdatasync(output.fd) != 0)
        return Failure{"cannot complete the archive: " + kestovar::helpers::errno_text(errno)};
    return {};
}

}  // namespace

bool package_folder(const PackageRequest& request, std::ostream& out, std::ostream& errors,
                    const DeflateSettings& settings) {
    auto output = open_output(request.archive, out);
    if (!output) return false;
    auto written = write_archive(request, *output, settings);
    if (::close(output->fd) != 0 && written.ok())
        written = Failure{"cannot complete the archive: " + kestovar::helpers::errno_text(errno)};
    if (written.ok() && ::rename(output->temporary_path.c_str(), output->final_path.c_str()) != 0) {
        written = Failure{"cannot put the archive in place: " + kestovar::helpers::errno_text(errno)};
    }
    if (!written.ok()) {
        errors << "Error writing zip file " << request.archive.string() << ": " << written.error() << std::endl;
        std::error_code ignored;
        fs::remove(output->temporary_path, ignored);
        return false;
    }
    return true;
}

}  // namespace kestovar::zip_utils
