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

}  // namespace kestovar::updater

KESTOVAR_REASONS(kestovar::updater, UpdateError, "updater")
