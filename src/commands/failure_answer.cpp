/*
 * Turns the error code of a failed file command into a short reason for the page and wraps it with
 * the failure's values as JSON. reason_name picks a table by the code's category, since the same
 * number means different things in different categories, and failure_answer builds the answer
 * around that name. Codes that no table knows end as "io_error", the one reason for which the
 * code's own message may be added.
 */
#include "failure_answer.h"

#include <cerrno>

#include "file_io.h"
#include "zip_error.h"

namespace kestovar::commands {
namespace {

using zip_utils::ZipError;

// ENOSPC and EDQUOT share one name, so the page cannot tell a full disk from a spent quota.
std::string_view errno_name(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "no_space";
        case EACCES:
        case EPERM:
            return "not_allowed";
        case EROFS:
            return "read_only";
        case ENOENT:
            return "not_found";
        case ENAMETOOLONG:
            return "name_too_long";
        default:
            return "io_error";
    }
}

std::string_view zip_error_name(ZipError error) {
    switch (error) {
        case ZipError::would_not_fit:
            return "would_not_fit";
        case ZipError::too_many_files:
            return "too_many_files";
        case ZipError::over_declared_size:
            return "over_declared_size";
        case ZipError::damaged_entry:
        case ZipError::ended_early:
            return "damaged_entry";
        case ZipError::encrypted:
            return "encrypted";
        case ZipError::over_memory_limit:
            return "over_memory_limit";
        case ZipError::unknown_method:
        case ZipError::unreadable_entry:
            return "unreadable_entry";
        case ZipError::name_outside:
            return "name_outside";
        case ZipError::folder_loop:
            return "folder_loop";
        case ZipError::name_taken:
            return "name_taken";
        case ZipError::name_too_long:
            return "name_too_long";
        case ZipError::names_not_portable:
            return "names_not_portable";
        // The refusals of the archive limits, named as the page's reader names them.
        case ZipError::not_an_archive:
            return "not_an_archive";
        case ZipError::damaged_directory:
            return "damaged_directory";
        case ZipError::end_records_disagree:
            return "end_records_disagree";
        case ZipError::too_many_entries:
            return "too_many_entries";
        case ZipError::directory_too_large:
            return "directory_too_large";
        case ZipError::too_large:
            return "too_large";
        case ZipError::entry_ratio:
            return "entry_ratio";
        case ZipError::overlapping_entries:
            return "overlapping_entries";
        case ZipError::entry_past_data:
            return "entry_past_data";
        // Leaves for the "io_error" below, as does a number that matches no enumerator. Without a
        // default label, compilers that check enum switches can point out a newly added ZipError
        // here.
        case ZipError::compression_failed:
            break;
    }
    return "io_error";
}

}  // namespace

std::string_view reason_name(const std::error_code& code) {
    if (code.category() == std::generic_category() || code.category() == std::system_category())
        return errno_name(code.value());
    // Categories compare by identity, so a code made from any ZipError serves to get the category.
    // The cast is meaningful only after this check.
    if (code.category() == make_error_code(ZipError::not_an_archive).category())
        return zip_error_name(static_cast<ZipError>(code.value()));
    if (code == helpers::FileError::ends_early) return "changed_while_read";
    return "io_error";
}

nlohmann::json failure_answer(const Failure& failure) {
    // Starts as an object so that a failure without values answers {} and not null.
    auto values = nlohmann::json::object();
    for (const auto& [key, value] : failure.values) values[key] = value;
    // Other errors keep the system's own text, so that the page can show something.
    if (reason_name(failure.code) == "io_error" && !values.contains("detail"))
        values["detail"] = failure.code.message();
    // ENOENT without values gives "not_found" and {}, while EIO gives "io_error" with its message
    // under "detail".
    return {{"reason", reason_name(failure.code)}, {"values", std::move(values)}};
}

}  // namespace kestovar::commands
