#pragma once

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

}  // namespace kestovar::shell
