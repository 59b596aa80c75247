/*
 * Wraps the POSIX file calls so that a failure comes back as a Result with its code, and makes
 * reads, writes and copies again when a signal interrupts them. Whole-file reads go through
 * open_regular_file and then read_to_end, which sizes the buffer as it fills. Copies start inside
 * the kernel and carry on through a buffer, from the byte reached, where the kernel refuses. Both
 * ways name the source offset and use the target's own position, so the second continues just
 * where the first stopped.
 */
#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestovar::helpers {

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

Failure last_errno_failure() {
    // Taken before the text is built, since building it allocates and may change errno.
    const int error = errno;
    return errno_failure(error, errno_text(error));
}

Failure last_errno_failure(const std::filesystem::path& subject) {
    const int error = errno;
    return errno_failure(error, errno_text(error) + ": " + subject.string());
}

Result<void> write_all(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, bytes, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return last_errno_failure();
        }
        // A short write is no failure: with 10 bytes to write and 4 taken, the next round offers
        // the last 6. After an error the bytes already taken stay written.
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return {};
}

namespace {

// Copies at most `limit` bytes of `from` from byte `offset` through a buffer; gives the bytes copied.
Result<std::uint64_t> copy_through_buffer(int from, std::uint64_t offset, int to, std::uint64_t limit) {
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t done = 0;
    while (done < limit) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - done));
        // The offset is given on each call, so the position of `from` neither matters nor moves.
        const ssize_t count = ::pread(from, buffer.data(), wanted, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return last_errno_failure();
        if (count == 0) break;
        // Takes the whole chunk or fails, so `done` counts only bytes that reached `to`.
        KESTOVAR_CHECK(write_all(to, buffer.data(), static_cast<std::size_t>(count)));
        done += static_cast<std::uint64_t>(count);
    }
    return done;
}

// What copy_file_range answers for a pair of files the kernel cannot copy between.
bool kernel_cannot_copy(int error) {
    // EXDEV can mean two file systems, ENOSYS a kernel without the call, EOPNOTSUPP a file system
    // without support. Other errors, such as ENOSPC, are failures a buffer would not cure.
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

Result<void> copy_through_buffer(int from, std::uint64_t offset, int to) {
    // With this limit only the end of `from` or an error stops the copy.
    const auto copied = copy_through_buffer(from, offset, to, UINT64_MAX);
    if (!copied.ok()) return copied.failure();
    return {};
}

Result<std::uint64_t> copy_file_bytes(int from, int to, std::uint64_t limit) {
    // Both the offset in `from` and the count of bytes copied, as the copy starts at byte 0; the
    // kernel moves it on.
    loff_t done = 0;
    while (static_cast<std::uint64_t>(done) < limit) {
        // One call asks for at most 1 GiB: a limit of 2.5 GiB takes requests of 1, 1 and 0.5 GiB
        // when each is met in full.
        const std::uint64_t wanted = std::min<std::uint64_t>(limit - static_cast<std::uint64_t>(done), 1 << 30);
        const ssize_t moved = ::copy_file_range(from, &done, to, nullptr, static_cast<std::size_t>(wanted), 0);
        if (moved > 0) continue;
        if (moved == 0) return static_cast<std::uint64_t>(done);
        if (errno == EINTR) continue;
        if (!kernel_cannot_copy(errno)) return last_errno_failure();
        // The refusal may come after some calls succeeded. With 1 GiB of 3 GiB done, the buffer
        // starts at offset 1 GiB with a limit of 2 GiB, and the sum is returned.
        const std::uint64_t so_far = static_cast<std::uint64_t>(done);
        KESTOVAR_TRY(rest, copy_through_buffer(from, so_far, to, limit - so_far));
        return so_far + rest;
    }
    return static_cast<std::uint64_t>(done);
}

namespace {

// Reads `fd` from where it stands to its end into `bytes`. One byte more than the size expected is asked for, so that a
// file of that size is read straight in and its end seen without growing `bytes`.
template <class Bytes>
Result<void> read_to_end(int fd, std::uint64_t size_hint, Bytes& bytes) {
    bytes.resize(static_cast<std::size_t>(size_hint) + 1);
    std::size_t filled = 0;
    for (;;) {
        // A full buffer must grow before the read, because a read of 0 bytes answers 0 and would
        // pass for the end. From a hint of 0 it goes from 1 byte to 65536, then 131072.
        if (filled == bytes.size()) bytes.resize(std::max(bytes.size() * 2, std::size_t{1} << 16));
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return last_errno_failure();
        }
        filled += static_cast<std::size_t>(got);
    }
    // Cuts off the unused tail. A failed read returns before this, leaving `bytes` at its enlarged
    // size.
    bytes.resize(filled);
    return {};
}

// The failure of `what` on `path`, its errno beside the text.
Failure failure_on(const char* what, const std::filesystem::path& path, const Failure& failure) {
    return {std::string(what) + " " + path.string() + ": " + failure.text, failure.code};
}

}  // namespace

Result<FileDescriptor> open_regular_file(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) return last_errno_failure();
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer is about the very file that will be
    // read.
    if (::fstat(file.get(), &info) != 0) return last_errno_failure();
    if (S_ISDIR(info.st_mode)) return errno_failure(EISDIR, errno_text(EISDIR));
    if (!S_ISREG(info.st_mode)) return errno_failure(EINVAL, errno_text(EINVAL));
    return file;
}

Result<std::string> read_file(const std::filesystem::path& path) {
    KESTOVAR_TRY(file, open_regular_file(path));
    // Files of /proc tell no size; they grow the buffer as they are read.
    struct stat info {};
    // Only a hint: when fstat fails the read starts from 0, and a file that has grown since is
    // still read to its end.
    const std::uint64_t size = ::fstat(file.get(), &info) == 0 && info.st_size > 0 ? info.st_size : 0;
    std::string bytes;
    if (auto read = read_to_end(file.get(), size, bytes); !read.ok()) return std::move(read).failure();
    return bytes;
}

Result<void> read_file(const std::filesystem::path& path, std::uint64_t size_hint, std::vector<std::uint8_t>& bytes) {
    auto opened = open_regular_file(path);
    // A folder opens; it is its reading that fails, as this reader has always said.
    if (!opened.ok())
        return failure_on(opened.code() == std::errc::is_a_directory ? "cannot read" : "cannot open", path,
                          opened.failure());
    const FileDescriptor file = std::move(opened).value();
    if (auto read = read_to_end(file.get(), size_hint, bytes); !read.ok())
        return failure_on("cannot read", path, read.failure());
    return {};
}

Result<void> read_exactly(int fd, std::uint64_t offset, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, bytes + filled, size - filled, static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return last_errno_failure();
        // Reading 8 bytes at offset 4 of a 10-byte file fills 6, then meets the end; those 6 are
        // already in `data`.
        if (got == 0) return Failure{"the file ends before the bytes to read", FileError::ends_early};
        filled += static_cast<std::size_t>(got);
    }
    return {};
}

Result<std::vector<FolderEntry>> folder_entries(int folder) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and the
    // caller's `folder` stays open.
    const int listed = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listed < 0) return last_errno_failure();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(listed), ::closedir);
    if (!listing) {
        // Taken before close, which may change errno. The duplicate is closed by hand because no
        // DIR took it over.
        const Failure failure = last_errno_failure();
        ::close(listed);
        return failure;
    }
    std::vector<FolderEntry> entries;
    // readdir gives null both at the end and on an error, so errno is cleared before each call; in
    // the loop's step, the clearing is reached by `continue` too.
    for (errno = 0; const dirent* entry = ::readdir(listing.get()); errno = 0) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_folder = entry->d_type == DT_DIR;
        struct stat info {};
        // Some file systems give no type with the entry. If this lookup fails as well, the entry
        // is kept and counts as no folder.
        if (entry->d_type == DT_UNKNOWN && ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            is_folder = S_ISDIR(info.st_mode);
        entries.push_back({std::string(name), is_folder});
    }
    if (errno != 0) return last_errno_failure();
    return entries;
}

}  // namespace kestovar::helpers
