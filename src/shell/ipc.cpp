#include "ipc.h"

#include "serial_worker.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace kestovar::shell {

OpenFile::~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t RequestBody::size() const {
    std::size_t total = 0;
    for (const std::string& piece : pieces) total += piece.size();
    struct stat info {};
    if (file && ::fstat(file->fd(), &info) == 0) total += static_cast<std::size_t>(info.st_size);
    return total;
}

std::string RequestBody::joined() const {
    std::string whole;
    whole.reserve(size());
    for (const std::string& piece : pieces) whole += piece;
    char buffer[1 << 16];
    for (off_t at = 0; file;) {
        const ssize_t count = ::pread(file->fd(), buffer, sizeof buffer, at);
        if (count <= 0) break;
        whole.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
    return whole;
}

void run_in_background(std::function<void()> work) {
    // Background commands are few and long; a detached thread each keeps the main loop free.
    std::thread(std::move(work)).detach();
}

void run_in_order(std::function<void()> work) {
    // Lives as long as the process: the shell ends the process from its event loop without joining it.
    static SerialWorker& host_commands = *new SerialWorker();
    host_commands.post(std::move(work));
}

void run_on_main(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace kestovar::shell
