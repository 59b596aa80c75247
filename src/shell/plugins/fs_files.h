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

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(FsError reason) {
    switch (reason) {
        case FsError::invalid_path:
            return "the path does not read as a path";
        case FsError::forbidden_path:
            return "the path is outside what the page may reach";
    }
    return {};
}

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
