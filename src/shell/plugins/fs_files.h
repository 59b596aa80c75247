#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestovar::shell {

// A failed file operation; its text is the command's rejection.
struct FsFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "No such file or directory (os error 2): <subject>", the form the page's callers expect.
[[noreturn]] inline void fail_with_errno(int code, const std::string& subject) {
    throw FsFailure(std::system_category().message(code) + " (os error " + std::to_string(code) + "): " + subject);
}

// An open file, closed when it goes out of scope.
class Descriptor {
public:
    Descriptor(const std::filesystem::path& path, int flags, mode_t mode = 0, const std::string& shown = {})
        : fd_(::open(path.c_str(), flags | O_CLOEXEC, mode)) {
        if (fd_ < 0) fail_with_errno(errno, shown.empty() ? path.string() : shown);
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failed close (a full disk on a network folder) is reported.
    void close(const std::string& shown) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) fail_with_errno(errno, shown);
    }

private:
    int fd_;
};

}  // namespace kestovar::shell
