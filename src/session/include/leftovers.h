#pragma once

#include "result.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestovar::session {

// The file an import keeps in the folder of the project it creates, from its start to its end; it holds the
// uuid of the session that runs the import.
inline constexpr std::string_view import_marker_name = ".import-running";

// The folder of a session in which the import writes the archives it unpacks; the page removes each when its import
// is over.
inline constexpr std::string_view unpacked_archives_folder = "unpacked-archives";

// Locks this run's session folder for as long as the process runs (until the next call): a start of another
// instance meanwhile sees the session in use and leaves its imports alone. Fails with the errno of the open or the
// lock (EWOULDBLOCK while another holds it exclusively), holding nothing new.
Result<void> hold_session_folder(const std::filesystem::path& session_folder);

struct LeftoversRemoved {
    std::size_t part_files = 0;
    std::size_t cut_off_imports = 0;
    std::size_t unpacked_archives = 0;
};

// Removes what runs that ended during their work left in the data folder, and only what is older than `since`
// (this run's start): the part files of saves that no writer holds, in the data folder and in each folder of
// "Sessions" and "Projects"; the unpacked archives of each session that no running instance holds; and the folder
// of each project whose import marker names such a session.
LeftoversRemoved remove_leftovers(const std::filesystem::path& app_data_folder,
                                  std::chrono::system_clock::time_point since);

}  // namespace kestovar::session
