/*
 * Reads one bounded slice of a regular file into a string: it checks the length, opens the file,
 * takes its size, then reads what lies inside.
 */
#include "file_range.h"

#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace kestovar::commands {

Result<std::string> read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length) {
    // Checked before the file is opened, so an oversized request costs neither a descriptor nor a
    // buffer.
    if (length > max_range_bytes) {
        return Failure{"a range of " + std::to_string(length) + " bytes is more than the " +
                           std::to_string(max_range_bytes) + " one read gives",
                       FileRangeError::too_long};
    }
    auto opened = helpers::open_regular_file(path);
    if (!opened.ok()) {
        const auto code = opened.code();
        if (code == std::errc::is_a_directory || code == std::errc::invalid_argument)
            return Failure{"not a file: " + path.string(), FileRangeError::not_a_file};
        return Failure{opened.error() + ": " + path.string(), code};
    }
    const helpers::FileDescriptor file = std::move(opened).value();
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return helpers::last_errno_failure(path);
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // With size 100 and offset 90, length 20 gives 10 bytes; offset 100 or more gives an empty
    // string, not a failure. Testing offset first keeps the unsigned subtraction from wrapping.
    const std::uint64_t wanted = offset >= size ? 0 : std::min(length, size - offset);
    std::string bytes(static_cast<size_t>(wanted), '\0');
    if (const auto read = helpers::read_exactly(file.get(), offset, bytes.data(), bytes.size()); !read.ok())
        return Failure{read.error() + ": " + path.string(), read.code()};
    return bytes;
}

}  // namespace kestovar::commands
