#pragma once

#include "result.h"

#include <system_error>

namespace kestovar::updater {

// The updater's own reasons for failing, beside the errno of a failed system call.
enum class UpdateError {
    request_failed = 1,  // the request could not be made, or broke off before its end
    timed_out,           // the server stopped answering, or the download passed its deadline
    too_large,           // the package is larger than 1 GiB
    server_status,       // the server answered another status than the one expected
    bad_answer,          // the server's answer is not the update document
    bad_version,         // the offered or the running version does not read as a version
    bad_config,          // the updater configuration
    unknown_update,      // no checked update has the id asked for
    bad_key,             // the configured public key does not read
    signature_library,   // the signature library cannot start
    bad_signature,       // the signature does not read as a minisign signature
    other_key,           // the update was signed with another key
    not_verified,        // the signature does not verify
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(UpdateError reason) {
    switch (reason) {
        case UpdateError::request_failed:
            return "the request could not be made, or broke off before its end";
        case UpdateError::timed_out:
            return "the server stopped answering, or the download passed its deadline";
        case UpdateError::too_large:
            return "the package is larger than 1 GiB";
        case UpdateError::server_status:
            return "the server answered with another status than the one expected";
        case UpdateError::bad_answer:
            return "the server's answer is not the update document";
        case UpdateError::bad_version:
            return "the offered or the running version does not read as a version";
        case UpdateError::bad_config:
            return "the updater configuration does not read";
        case UpdateError::unknown_update:
            return "no checked update has the id asked for";
        case UpdateError::bad_key:
            return "the configured public key does not read";
        case UpdateError::signature_library:
            return "the signature library cannot start";
        case UpdateError::bad_signature:
            return "the signature does not read as a minisign signature";
        case UpdateError::other_key:
            return "the update was signed with another key";
        case UpdateError::not_verified:
            return "the signature does not verify";
    }
    return {};
}

}  // namespace kestovar::updater

KESTOVAR_REASONS(kestovar::updater, UpdateError, "updater")
