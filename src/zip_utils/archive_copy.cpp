/*
 * Copies an archive once its directory has been read and has passed the limits, so a refused one
 * creates no file at the destination. The bytes go into a part file, which a rename then puts in
 * place in one step. Checks and copy use the same open descriptor, so replacing the source path in
 * between does not change what is copied.
 */
#include "archive_copy.h"

#include "archive_limits.h"
#include "archive_reader.h"
#include "file_io.h"
#include "part_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;

// All `size` bytes of the archive; a file shorter than its directory says has ended early.
Result<void> copy_bytes(int from, int to, std::uint64_t size) {
    KESTOVAR_TRY(copied, kestovar::helpers::copy_file_bytes(from, to, size));
    if (copied < size) return Failure{"the archive ended early", ZipError::ended_early};
    return {};
}

}  // namespace

Result<void> copy_archive(const fs::path& from, const fs::path& to) {
    const kestovar::helpers::FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return kestovar::helpers::last_errno_failure();
    const auto directory = read_central_directory(source.get());
    if (!directory.ok()) return directory.failure();
    if (auto checked = check_archive_limits(directory.value()); !checked.ok()) return checked;

    // The part file lies in the folder of `to` because rename cannot cross file systems.
    const fs::path part = to.parent_path() / part_file_name(to.filename().string());
    const kestovar::helpers::FileDescriptor target(
        ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!target.valid()) return kestovar::helpers::last_errno_failure(part);
    auto copied = copy_bytes(source.get(), target.get(), directory.value().file_size);
    if (copied.ok() && ::rename(part.c_str(), to.c_str()) != 0) {
        copied = kestovar::helpers::last_errno_failure(to);
    }
    // A failed copy or rename must not leave the part file behind.
    if (!copied.ok()) ::unlink(part.c_str());
    return copied;
}

}  // namespace kestovar::zip_utils
