/*
 * Forks a child that moves into a mount namespace of its own, puts a size-limited tmpfs on the
 * mount point and runs the body there, so the result comes back as an exit status. A pipe carries
 * the error text when this setup fails; the parent reads it before it reaps the child, then
 * answers with a number or a skip reason.
 */
#include "small_file_system.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Exit status kept for a failed setup: a body that returned 97 itself would be reported as a skip.
constexpr int no_namespace = 97;

bool write_text(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// Root needs only a mount namespace; anyone else first maps itself to root in a user namespace.
bool enter_namespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) return ::unshare(CLONE_NEWNS) == 0;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // The order matters: without privileges, gid_map can be written only once setgroups is denied.
    return write_text("/proc/self/setgroups", "deny") &&
           write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

std::optional<int> run_with_small_file_system(const std::filesystem::path& mount_point, std::size_t bytes,
                                              const std::function<int()>& body, std::string& skip_reason) {
    int errors[2];
    if (::pipe(errors) != 0) {
        skip_reason = "no pipe";
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errors[0]);
        const std::string options = "size=" + std::to_string(bytes);
        // The mount tree turns private before the tmpfs goes in, so that the new mount cannot
        // propagate out of the namespace.
        if (!enter_namespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            const std::string why = std::strerror(errno);
            (void)!::write(errors[1], why.data(), why.size());
            ::_exit(no_namespace);
        }
        ::_exit(body());
    }
    ::close(errors[1]);
    std::string why(256, '\0');
    // Waits until the child writes or exits; after a good setup nothing is written and this gives
    // 0.
    const ssize_t got = ::read(errors[0], why.data(), why.size());
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == no_namespace) {
        skip_reason = "cannot mount a tmpfs of the test's own: " + why.substr(0, got > 0 ? got : 0);
        return std::nullopt;
    }
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
