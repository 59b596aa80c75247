#pragma once

#include <sys/types.h>

#include "result.h"

#include <unistd.h>

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestovar::helpers {

// Owns an open file descriptor (or none, -1) and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// The text of an errno value.
std::string errno_text(int code);

// The failure of the system call that just set errno: that errno and its text.
Failure last_errno_failure();

// The same, naming what it failed on: "<errno text>: <subject>".
Failure last_errno_failure(const std::filesystem::path& subject);

// The helpers' own reason beside errno: a read that met the end of the file before the bytes it wanted.
enum class FileError { ends_early = 1 };

constexpr std::string_view reason_text(FileError reason) {
    switch (reason) {
        case FileError::ends_early:
            return "the file ends before the bytes to read";
    }
    return {};
}

}  // namespace kestovar::helpers

KESTOVAR_REASONS(kestovar::helpers, FileError, "file_io")

namespace kestovar::helpers {

// Writes all of `data`; fails with the errno of the write that failed.
Result<void> write_all(int fd, const void* data, std::size_t size);

// Copies `from`, from byte `offset` to its end, to the end of what was written to `to`, through a buffer of 1 MiB
// (for where the kernel cannot move the bytes itself); fails with the errno of the read or write that failed.
Result<void> copy_through_buffer(int from, std::uint64_t offset, int to);

// Copies `from`, from its first byte, to the end of what was written to `to`: at most `limit` bytes, inside the kernel
// where the file systems allow it and through a buffer where they do not; a call a signal interrupts is made again.
// Gives the bytes copied, fewer than `limit` when `from` ends first; fails with the errno of the copy that failed.
Result<std::uint64_t> copy_file_bytes(int from, int to, std::uint64_t limit = UINT64_MAX);

// The file at `path`, open for reading, when it is a regular file: EISDIR for a folder, EINVAL for a named pipe,
// a socket or a device. It opens without blocking, so a pipe that no program writes to cannot hold the caller.
Result<FileDescriptor> open_regular_file(const std::filesystem::path& path);

// The whole content of a file; fails with the errno of the open or read (EISDIR for a folder, EINVAL for what
// is no regular file).
Result<std::string> read_file(const std::filesystem::path& path);

// The whole content of a file into `bytes`, whose storage is reused; `size_hint`, the size the file is expected to
// have, lets a file of that size be read in one go. Fails naming the file when it cannot be opened or read.
Result<void> read_file(const std::filesystem::path& path, std::uint64_t size_hint, std::vector<std::uint8_t>& bytes);

// Reads `size` bytes at `offset`; fails with FileError::ends_early when the file ends before, or the errno of a
// failed read.
Result<void> read_exactly(int fd, std::uint64_t offset, void* data, std::size_t size);

// Which file a path or descriptor leads to, whatever its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FolderEntry {
    std::string name;
    bool is_folder = false;  // a link is never taken for a folder
};

// The entries of the open folder `folder`, "." and ".." left out, read whole; fails with the errno of the listing.
Result<std::vector<FolderEntry>> folder_entries(int folder);

}  // namespace kestovar::helpers
