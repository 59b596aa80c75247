/*
 * Clears away what ended runs left in the application data folder, using file locks to tell live
 * owners from dead ones. A running instance keeps a shared lock on its session folder, and the
 * kernel drops that lock when the process ends, however it ends. The cleanup probes with exclusive
 * locks that do not wait, and a refusal means that someone still owns the file or session. The
 * calling run's own session is recognised by the same lock, so hold_session_folder has to come
 * before remove_leftovers.
 */
#include "leftovers.h"

#include "file_io.h"
#include "part_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace kestovar::session {
namespace {

namespace fs = std::filesystem;
using helpers::FileDescriptor;

std::mutex held_mutex;
// The lock belongs to this open descriptor, so closing it would make the session look ended.
FileDescriptor held_session;

bool older_than(const struct stat& info, std::chrono::system_clock::time_point since) {
    const auto made = std::chrono::system_clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                            std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    // A file modified exactly at `since` is not older and stays.
    return made < since;
}

// A folder that cannot be listed counts as empty, so the cleanup goes on with the others.
std::vector<helpers::FolderEntry> entries_of(int folder) {
    auto entries = helpers::folder_entries(folder);
    return entries.ok() ? std::move(entries).value() : std::vector<helpers::FolderEntry>{};
}

// A symbolic link is refused, which gives an invalid descriptor; callers have to check valid()
// first.
FileDescriptor open_folder(int parent, const char* name) {
    return FileDescriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

std::size_t remove_part_files(int folder, std::chrono::system_clock::time_point since) {
    std::size_t removed = 0;
    for (const auto& [name, is_folder] : entries_of(folder)) {
        if (is_folder || !helpers::is_part_name_beside(name)) continue;
        // O_NONBLOCK keeps the open from hanging on a named pipe, which the S_ISREG test then
        // skips.
        const FileDescriptor part(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        if (!part.valid() || ::fstat(part.get(), &info) != 0 || !S_ISREG(info.st_mode) || !older_than(info, since))
            continue;
        // The lock comes first: while a writer holds the file, flock fails and unlinkat is not
        // reached.
        if (::flock(part.get(), LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folder, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

// Whether a running instance holds the session the marker names; a marker that names none is nobody's.
bool session_in_use(int sessions, const std::string& uuid) {
    // The text becomes one path component below "Sessions"; a slash or dots would lead the probe
    // to another folder.
    if (uuid.empty() || uuid.find('/') != std::string::npos || uuid == "." || uuid == "..") return false;
    // If the probe gets the exclusive lock, it ends with this descriptor at the return.
    const FileDescriptor folder = open_folder(sessions, uuid.c_str());
    if (!folder.valid()) return false;
    // The holder keeps a shared lock, which an exclusive one cannot join.
    return ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// The marker's text, when the folder holds one older than `since`.
std::optional<std::string> import_marker(int project, std::chrono::system_clock::time_point since) {
    const std::string name(import_marker_name);
    const FileDescriptor marker(::openat(project, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!marker.valid() || ::fstat(marker.get(), &info) != 0 || !S_ISREG(info.st_mode) || !older_than(info, since))
        return std::nullopt;
    char text[64];
    // 64 bytes hold a 36-character uuid and its line end.
    const ssize_t count = ::pread(marker.get(), text, sizeof text, 0);
    // A failed read returns -1, which is raised to 0 and gives an empty uuid. That differs from
    // nullopt, which means that there is no marker old enough to act on.
    std::string uuid(text, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    while (!uuid.empty() && (uuid.back() == '\n' || uuid.back() == ' ')) uuid.pop_back();
    return uuid;
}

}  // namespace

Result<void> hold_session_folder(const fs::path& session_folder) {
    FileDescriptor folder(::open(session_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new lock is taken before held_session changes, so a failure leaves the earlier one in
    // place.
    if (!folder.valid() || ::flock(folder.get(), LOCK_SH | LOCK_NB) != 0)
        return helpers::last_errno_failure(session_folder);
    const std::lock_guard lock(held_mutex);
    held_session = std::move(folder);
    return {};
}

LeftoversRemoved remove_leftovers(const fs::path& app_data_folder, std::chrono::system_clock::time_point since) {
    LeftoversRemoved removed;
    const FileDescriptor data(::open(app_data_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!data.valid()) return removed;
    removed.part_files += remove_part_files(data.get(), since);
    const FileDescriptor sessions = open_folder(data.get(), "Sessions");
    if (sessions.valid()) {
        for (const auto& [name, is_folder] : entries_of(sessions.get())) {
            if (!is_folder) continue;
            if (const FileDescriptor session = open_folder(sessions.get(), name.c_str()); session.valid())
                removed.part_files += remove_part_files(session.get(), since);
            // Part files were handled before this test because each has its own lock; the unpacked
            // archives have only the session's lock to protect them.
            if (session_in_use(sessions.get(), name)) continue;
            std::error_code error;
            // A missing folder gives 0 without an error. The count covers everything inside, so a
            // folder with 30 files still adds one to the result.
            const auto count = fs::remove_all(app_data_folder / "Sessions" / name / unpacked_archives_folder, error);
            if (!error && count > 0) ++removed.unpacked_archives;
        }
    }
    const FileDescriptor projects = open_folder(data.get(), "Projects");
    if (!projects.valid()) return removed;
    for (const auto& [name, is_folder] : entries_of(projects.get())) {
        if (!is_folder) continue;
        const FileDescriptor project = open_folder(projects.get(), name.c_str());
        if (!project.valid()) continue;
        const auto marker = import_marker(project.get(), since);
        // Only an old marker whose session is not in use condemns the whole project. Without such
        // a marker, or with a live session, the project stays and loses just its abandoned part
        // files.
        if (marker && !session_in_use(sessions.get(), *marker)) {
            std::error_code error;
            fs::remove_all(app_data_folder / "Projects" / name, error);  // links inside are removed, not followed
            if (!error) ++removed.cut_off_imports;
            continue;
        }
        removed.part_files += remove_part_files(project.get(), since);
    }
    return removed;
}

}  // namespace kestovar::session
