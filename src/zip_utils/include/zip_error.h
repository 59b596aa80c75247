#pragma once

#include "result.h"

#include <string_view>
#include <system_error>

namespace kestovar::zip_utils {

// The archive code's own reasons for failing, beside the errno of a failed system call.
enum class ZipError {
    // An archive refused before anything of it is inflated or written (archive_limits.h).
    not_an_archive = 1,
    damaged_directory,
    end_records_disagree,
    too_many_entries,
    directory_too_large,
    too_large,
    entry_ratio,
    overlapping_entries,
    entry_past_data,
    would_not_fit,       // what it would write needs more room than the file system has
    over_declared_size,  // an entry held more than it declares
    damaged_entry,       // an entry's data does not decode, or its size or CRC-32 does not match
    over_memory_limit,   // an entry's decoder would need more memory than allowed
    unreadable_entry,    // an entry that cannot be read: its decoder cannot start
    ended_early,         // the archive file ended before the size its directory gives
    name_outside,        // a packaged name that would lead outside the archive
    folder_loop,         // a folder link that leads back into the tree being packaged
    compression_failed,  // the Deflate compressor could not start or compress
    name_taken,          // a packaged name that another file or folder of the tree already gives
    name_too_long,       // a packaged name longer than an archive's records can hold
    encrypted,           // an entry that is encrypted
    unknown_method,      // an entry compressed with a method that is not read
    too_many_files,      // what it would write needs more files than the file system has room for
    names_not_portable,  // packaged names that are one file where case and normalisation are ignored, or that
                         // Windows cannot hold
};

// What each reason means, as the code's message gives it.
std::string_view reason_text(ZipError reason);

}  // namespace kestovar::zip_utils

KESTOVAR_REASONS(kestovar::zip_utils, ZipError, "zip_utils")
