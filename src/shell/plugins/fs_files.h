#pragma once

#include "access_policy.h"
#include "result.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace kestovar::shell {

// The file plugin's own reasons for refusing a path, beside the errno of a failed operation.
enum class FsError {
    invalid_path = 1,  // a NUL in it, relative without a base folder, an unknown base folder
    forbidden_path,    // outside the scope, through "..", or through a link on the way
};

}  // namespace kestovar::shell

KESTOVAR_REASONS(kestovar::shell, FsError, "fs")

namespace kestovar::shell {

// "No such file or directory (os error 2): <subject>", the form the page's callers expect; the errno is its code.
inline Failure errno_failure_on(int code, const std::string& subject) {
    return errno_failure(code,
                         std::system_category().message(code) + " (os error " + std::to_string(code) + "): " + subject);
}

// "forbidden path: <path>".
inline Failure forbidden_path_failure(const std::filesystem::path& path) {
    return {forbidden_path_message(path), FsError::forbidden_path};
}

}  // namespace kestovar::shell
