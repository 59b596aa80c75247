/*
 * Spawns the launcher with a prepared argument array and file actions, then reaps it so that no
 * zombie process stays behind. The caller blocks until the launcher itself ends.
 */
#include "open_something.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace kestovar::commands {

bool open_something(const std::string& launcher, const std::string& path) {
    // A relative path that begins with "-" would read as an option of the launcher.
    const std::string argument = path.starts_with('-') ? "./" + path : path;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    std::vector<char*> arguments = {const_cast<char*>(launcher.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawnp looks a name without a slash up in PATH. It returns the error number directly.
    const int started = posix_spawnp(&child, launcher.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only EINTR repeats it.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A child killed by a signal has no exit status and counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kestovar::commands
