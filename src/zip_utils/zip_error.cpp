/*
 * Maps each error code to a fixed English phrase through a single switch. Some phrases come from
 * the shared refusal constants, the others are written out here. Those written here start in lower
 * case and have no full stop, so they can follow a prefix and a colon.
 */
#include "zip_error.h"

#include "archive_limits.h"

namespace kestovar::zip_utils {

std::string_view reason_text(ZipError reason) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new code that has no phrase yet.
    switch (reason) {
        case ZipError::not_an_archive:
            return refusal::not_an_archive;
        case ZipError::damaged_directory:
            return refusal::damaged_directory;
        case ZipError::end_records_disagree:
            return refusal::end_records_disagree;
        case ZipError::too_many_entries:
            return refusal::too_many_entries;
        case ZipError::directory_too_large:
            return refusal::directory_too_large;
        case ZipError::too_large:
            return refusal::too_large;
        case ZipError::entry_ratio:
            return refusal::entry_ratio;
        case ZipError::overlapping_entries:
            return refusal::overlapping_entries;
        case ZipError::entry_past_data:
            return refusal::entry_past_data;
        case ZipError::would_not_fit:
            // This is about bytes; too_many_files below is about the number of files, which can
            // run out while bytes are still free.
            return "what it would write needs more room than the file system has";
        case ZipError::over_declared_size:
            // stop_text in zip_extract.cpp spells out the same sentence itself, so a change of
            // wording has to be made in both places.
            return "an entry held more than it declared";
        case ZipError::damaged_entry:
            return "an entry's data does not decode, or its size or CRC-32 does not match";
        case ZipError::over_memory_limit:
            return "an entry's decoder would need more memory than allowed";
        case ZipError::unreadable_entry:
            return "an entry's decoder cannot start";
        case ZipError::ended_early:
            return "the archive ended early";
        case ZipError::name_outside:
            return "a packaged name would lead outside the archive";
        case ZipError::folder_loop:
            return "a folder link leads back into the tree being packaged";
        case ZipError::compression_failed:
            return "the Deflate compressor could not start or compress";
        case ZipError::name_taken:
            return "a packaged name is already given by another file or folder of the tree";
        case ZipError::name_too_long:
            return "a packaged name is longer than an archive's records can hold";
        case ZipError::encrypted:
            return "an entry is encrypted";
        case ZipError::unknown_method:
            return "an entry is compressed with a method that is not read";
        case ZipError::too_many_files:
            return "what it would write needs more files than the file system has room for";
        case ZipError::names_not_portable:
            return "packaged names are one file where case and normalisation are ignored, or Windows cannot hold them";
    }
    // Reached by a value that matches no case, such as an integer cast to ZipError; the caller
    // then gets an empty view.
    return {};
}

}  // namespace kestovar::zip_utils
