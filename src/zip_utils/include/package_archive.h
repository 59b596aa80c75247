#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "deflate_settings.h"
#include "file_io.h"
#include "package_runs.h"
#include "result.h"
#include "zip_error.h"

namespace kestovar::zip_utils {

struct PackageRequest {
    std::filesystem::path folder;
    std::filesystem::path archive;
    std::optional<std::vector<std::string>> excluded_folders;
    std::optional<std::vector<std::string>> excluded_files;
};

// The archive a packaging run replaces, when there is one: its real place (links followed) and mode.
struct ExistingArchive {
    std::filesystem::path path;
    mode_t mode = 0;
    helpers::FileIdentity identity;
};

// The file a packaging run writes: a part file beside the archive's final place, renamed over it only once
// complete, so a failed run leaves an existing archive as it was. A part file still named here goes with the object.
struct PackageOutput {
    std::filesystem::path final_path;
    std::filesystem::path part_path;  // emptied once renamed into place
    helpers::FileDescriptor file;
    std::optional<ExistingArchive> existing;
    PackageRunRecord record;  // removed after the part file

    PackageOutput() = default;
    PackageOutput(PackageOutput&& other) noexcept;
    PackageOutput& operator=(PackageOutput&&) = delete;
    ~PackageOutput();
};

// Opens the part file for `archive`, recording it in `records_folder` when one is given, so that a start after a
// kill removes it. Fails with the errno of the step that failed and the text "Error opening existing zip file" when
// `archive` exists (replacing it is opening it for writing), else "Error creating zip file".
Result<PackageOutput> open_package_output(const std::filesystem::path& archive,
                                          const std::filesystem::path& records_folder = {});

// Zips `request.folder` into `output` and puts it in place of the archive. Fails saying why (the errno of a system
// call, else a ZipError); the part file is then removed. Names that cannot be unpacked everywhere fail it with
// ZipError::names_not_portable, naming them (zip_folders.h).
Result<void> write_package(const PackageRequest& request, PackageOutput output, const DeflateSettings& settings = {});

}  // namespace kestovar::zip_utils
