#include "file_range.h"

#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestovar::commands {

Result<std::string> read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length) {
    if (length > max_range_bytes) {
        return Failure{"a range of " + std::to_string(length) + " bytes is more than the " +
                           std::to_string(max_range_bytes) + " one read gives",
                       FileRangeError::too_long};
    }
    // O_NONBLOCK: a named pipe is refused below instead of holding the read at its open.
    const helpers::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0) {
        return helpers::last_errno_failure(path);
    }
    if (!S_ISREG(info.st_mode)) return Failure{"not a file: " + path.string(), FileRangeError::not_a_file};
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t wanted = offset >= size ? 0 : std::min(length, size - offset);
    std::string bytes(static_cast<size_t>(wanted), '\0');
    if (const auto read = helpers::read_exactly(file.get(), offset, bytes.data(), bytes.size()); !read.ok())
        return Failure{read.error() + ": " + path.string(), read.code()};
    return bytes;
}

}  // namespace kestovar::commands
