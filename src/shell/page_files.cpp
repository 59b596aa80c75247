#include "page_files.h"

#include "file_io.h"
#include "page_extension/page_files_protocol.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace kestovar::shell {

// The extension's bytes, generated at build time.
extern const unsigned char page_files_extension[];
extern const std::size_t page_files_extension_size;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view folder_prefix = "page-extension-";
constexpr const char* file_name = "libkestovar-page-files.so";
constexpr const char* lock_suffix = ".lock";  // beside its folder: the web process loads every file in the folder
constexpr const char* install_lock_name = "install.lock";

std::string_view extension_bytes() {
    return {reinterpret_cast<const char*>(page_files_extension), page_files_extension_size};
}

bool holds(const fs::path& file, std::string_view bytes) {
    const auto held = helpers::read_file(file);
    return held.ok() && held.value() == bytes;
}

Result<void> write_new_file(const fs::path& file, std::string_view bytes) {
    const fs::path temporary = file.string() + ".part";
    helpers::FileDescriptor written(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!written.valid()) return helpers::last_errno_failure(temporary);
    const bool whole =
        helpers::write_all(written.get(), bytes.data(), bytes.size()).ok() && ::close(written.release()) == 0;
    if (!whole || ::rename(temporary.c_str(), file.c_str()) != 0) {
        Failure failure = helpers::last_errno_failure(file);
        ::unlink(temporary.c_str());
        return failure;
    }
    return {};
}

// Opens `file` and takes the lock `operation` on it (waiting unless LOCK_NB says otherwise); an invalid
// descriptor where the file cannot be opened or locked.
helpers::FileDescriptor locked_file(const fs::path& file, int operation) {
    helpers::FileDescriptor lock(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid()) return {};
    int locked;
    while ((locked = ::flock(lock.get(), operation)) != 0 && errno == EINTR) {
    }
    return locked == 0 ? std::move(lock) : helpers::FileDescriptor();
}

// Each build's folder has its lock file beside it, which every program of that build holds shared while it runs.
fs::path lock_of(const fs::path& home) { return home.string() + lock_suffix; }

// Removes the folders of other builds that no running program holds, with their lock files.
void remove_unheld_builds(const fs::path& folder, const fs::path& home) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::path path = entry.path();
        if (path.filename().string().rfind(folder_prefix, 0) != 0 || path == home || !entry.is_directory(error))
            continue;
        if (!locked_file(lock_of(path), LOCK_EX | LOCK_NB).valid()) continue;
        fs::remove_all(path, error);
        fs::remove(lock_of(path), error);
    }
}

}  // namespace

std::filesystem::path page_files_extension_home(const std::string& identifier) {
    return fs::path(g_get_user_runtime_dir()) / identifier;
}

// Another build may run beside this one (the installed application beside a newer one, say) and start a web
// process at any time: its folder stays while it runs. One start at a time checks, removes and takes its hold,
// under the install lock. Where the file system cannot lock, nothing of another build is removed.
Result<InstalledPageFiles> install_page_files_extension(const std::filesystem::path& folder, std::string_view bytes) {
    char version[17];
    std::snprintf(version, sizeof version, "%016zx", std::hash<std::string_view>{}(bytes));
    const fs::path home = folder / (std::string(folder_prefix) + version);
    const fs::path file = home / file_name;

    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return Failure{"cannot create " + folder.string() + ": " + error.message(), error};
    fs::permissions(folder, fs::perms::owner_all, error);
    const helpers::FileDescriptor install_lock = locked_file(folder / install_lock_name, LOCK_EX);
    if (install_lock.valid()) remove_unheld_builds(folder, home);
    if (!holds(file, bytes)) {
        fs::create_directories(home, error);
        if (error) return Failure{"cannot create " + home.string() + ": " + error.message(), error};
        KESTOVAR_CHECK(write_new_file(file, bytes));
    }
    return InstalledPageFiles{home, locked_file(lock_of(home), LOCK_SH)};
}

Result<InstalledPageFiles> install_page_files_extension(const std::filesystem::path& folder) {
    return install_page_files_extension(folder, extension_bytes());
}

Result<std::string> send_text_to_page(WebKitWebView* view, std::string_view text) {
    const helpers::FileDescriptor file(::memfd_create("kestovar-answer", MFD_CLOEXEC));
    if (!file.valid()) return helpers::last_errno_failure();
    KESTOVAR_CHECK(helpers::write_all(file.get(), text.data(), text.size()));
    if (::lseek(file.get(), 0, SEEK_SET) != 0) return helpers::last_errno_failure();
    return send_file_to_page(view, file.get());
}

std::string send_file_to_page(WebKitWebView* view, int fd) {
    static std::random_device random;
    char token[33];
    std::snprintf(token, sizeof token, "%08x%08x%08x%08x", random(), random(), random(), random());
    GUnixFDList* files = page_files::one_file(fd);
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(page_files::file_message, page_files::token_parameters(token), files);
    g_object_unref(files);
    webkit_web_view_send_message_to_page(view, message, nullptr, nullptr, nullptr);
    return token;
}

}  // namespace kestovar::shell
