#include "host_log.h"

#include "log_file.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>

namespace kestovar::host_log {
namespace {

// A console that is a closed pipe must cost the line, not the process: SIGPIPE is held back for this
// thread during the write and a SIGPIPE that the write raised is taken off again.
void write_to_console(int fd, std::string_view data) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    const auto written = helpers::write_all(fd, data.data(), data.size());
    if (!written.ok() && written.code() == std::errc::broken_pipe && !already_pending) {
        const timespec no_wait{};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

std::mutex global_mutex;
std::shared_ptr<Logger> global_logger;

std::shared_ptr<Logger> current_logger() {
    const std::lock_guard lock(global_mutex);
    return global_logger;
}

}  // namespace

void Logger::write(Level level, std::string_view target, std::string_view message) {
    if (!level_kept(level) || !target_kept(target)) {
        return;
    }
    const std::lock_guard lock(mutex_);
    // Stamped under the lock, so that the file's lines stay in time order.
    const std::string line = format_line(level, message, std::chrono::system_clock::now());
    write_to_console(console_fd_, line);
    if (file_.valid()) (void)helpers::write_all(file_.get(), line.data(), line.size());  // a lost line costs no run
}

Result<std::filesystem::path> init(const std::filesystem::path& log_folder,
                                   std::chrono::system_clock::time_point start) {
    tzset();
    auto opened = open_run_log(log_folder, start);
    if (!opened.ok()) {
        return std::move(opened).failure();
    }
    auto& file = opened.value();
    auto logger = std::make_shared<Logger>(STDOUT_FILENO, std::move(file.file));
    const std::lock_guard lock(global_mutex);
    global_logger = std::move(logger);
    return file.path;
}

void init_console_only() {
    auto logger = std::make_shared<Logger>(STDOUT_FILENO, helpers::FileDescriptor());
    const std::lock_guard lock(global_mutex);
    global_logger = std::move(logger);
}

void log(Level level, std::string_view target, std::string_view message) {
    if (auto logger = current_logger()) {
        logger->write(level, target, message);
    }
}

void error(std::string_view message, std::string_view target) { log(Level::error, target, message); }
void warn(std::string_view message, std::string_view target) { log(Level::warn, target, message); }
void info(std::string_view message, std::string_view target) { log(Level::info, target, message); }
void debug(std::string_view message, std::string_view target) { log(Level::debug, target, message); }
void trace(std::string_view message, std::string_view target) { log(Level::trace, target, message); }

}  // namespace kestovar::host_log
