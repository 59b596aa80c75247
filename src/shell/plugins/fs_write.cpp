#include "fs_write.h"

#include "file_io.h"
#include "fs_files.h"
#include "part_names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace kestovar::shell {
namespace {

namespace fs = std::filesystem;

// The failure of a helper that failed with errno, in the form the page's callers expect.
Failure on_shown(const Failure& failure, const std::string& shown) {
    return errno_failure_on(failure.code.value(), shown);
}

// Closes now, so that a failed close (a full disk on a network folder) is reported.
Result<void> close_reporting(helpers::FileDescriptor& file, const std::string& shown) {
    if (::close(file.release()) != 0) return errno_failure_on(errno, shown);
    return {};
}

Result<void> write_all(int fd, const ipc::RequestBody& body, bool appending, const std::string& shown) {
    // sendfile refuses a target opened for appending (EINVAL), so an append copies through a buffer.
    if (body.file && appending) {
        if (const auto copied = helpers::copy_through_buffer(body.file->get(), 0, fd); !copied.ok())
            return on_shown(copied.failure(), shown);
    }
    // A body in a file goes from file to file inside the kernel.
    for (off_t at = 0; body.file && !appending;) {
        const ssize_t count = ::sendfile(fd, body.file->get(), &at, std::size_t{1} << 30);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno_failure_on(errno, shown);
        if (count == 0) break;
    }
    for (const std::string& bytes : body.pieces) {
        if (const auto written = helpers::write_all(fd, bytes.data(), bytes.size()); !written.ok())
            return on_shown(written.failure(), shown);
    }
    return {};
}

// A name beside the target that no other write picks: hidden, short enough for any file system.
std::string temporary_name_for(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const std::uint64_t seed = std::random_device{}();
    return helpers::part_name_beside(target, seed << 16 | (counter++ & 0xffff));
}

// The new content, written in full beside the target in the target's folder; removed again unless it was put
// in place.
class FileBeside {
public:
    explicit FileBeside(const OpenedPlace& place) : folder_(place.folder.get()) {}

    // Makes the file under a name beside `place` that no other write picks.
    Result<void> create(const OpenedPlace& place, mode_t mode, const std::string& shown) {
        for (int attempt = 0;; ++attempt) {
            std::string name = temporary_name_for(place.name);
            file_.reset(::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file_.valid()) {
                name_ = std::move(name);  // ours to remove from now on
                break;
            }
            if (errno != EEXIST || attempt == 100) return errno_failure_on(errno, shown);
        }
        // Held until the file is in place or gone: the start-up clean-up takes only part files nobody holds.
        lock_.reset(::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0));
        if (lock_.valid()) ::flock(lock_.get(), LOCK_EX);
        return {};
    }
    ~FileBeside() {
        file_.reset();
        if (!placed_ && !name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // Writes the bytes and makes them durable before the file can take the target's place.
    Result<void> fill(const ipc::RequestBody& body, std::optional<mode_t> keep_mode, const std::string& shown) {
        KESTOVAR_CHECK(write_all(file_.get(), body, false, shown));
        if (keep_mode && ::fchmod(file_.get(), *keep_mode) != 0) return errno_failure_on(errno, shown);
        if (::fdatasync(file_.get()) != 0) return errno_failure_on(errno, shown);
        return close_reporting(file_, shown);
    }

    // Over the target (rename never follows a link there), or beside nothing when it must be new.
    Result<void> put_in_place(const std::string& target, bool must_be_new, const std::string& shown) {
        if (must_be_new) {
            if (::linkat(folder_, name_.c_str(), folder_, target.c_str(), 0) != 0)
                return errno_failure_on(errno, shown);
        } else if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            return errno_failure_on(errno, shown);
        } else {
            placed_ = true;
        }
        return {};
    }

private:
    int folder_;
    std::string name_;
    helpers::FileDescriptor file_;
    helpers::FileDescriptor lock_;  // shares the file's lock, which closing `file_` must not end
    bool placed_ = false;
};

Result<void> replace_whole_file(const OpenedPlace& target, const ipc::RequestBody& body, const WriteOptions& options,
                                const std::string& shown) {
    struct stat existing {};
    const bool exists = ::fstatat(target.folder.get(), target.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return errno_failure_on(errno, shown);
    if (exists && S_ISDIR(existing.st_mode)) return errno_failure_on(EISDIR, shown);
    if (exists && options.create_new) return errno_failure_on(EEXIST, shown);
    if (!exists && !options.create && !options.create_new) return errno_failure_on(ENOENT, shown);
    // A replaced file keeps its permissions; a new one gets the asked mode less the umask.
    std::optional<mode_t> keep_mode;
    if (exists && S_ISREG(existing.st_mode)) keep_mode = existing.st_mode & 07777;
    FileBeside file(target);
    KESTOVAR_CHECK(file.create(target, options.mode, shown));
    KESTOVAR_CHECK(file.fill(body, keep_mode, shown));
    return file.put_in_place(target.name, options.create_new, shown);
}

Result<void> append_to_file(const OpenedPlace& target, const ipc::RequestBody& body, const WriteOptions& options,
                            const std::string& shown) {
    int flags = O_WRONLY | O_APPEND | O_NOFOLLOW;
    if (options.create_new)
        flags |= O_CREAT | O_EXCL;
    else if (options.create)
        flags |= O_CREAT;
    helpers::FileDescriptor file(::openat(target.folder.get(), target.name.c_str(), flags | O_CLOEXEC, options.mode));
    if (!file.valid()) return errno_failure_on(errno, shown);
    KESTOVAR_CHECK(write_all(file.get(), body, true, shown));
    return close_reporting(file, shown);
}

}  // namespace

Result<void> write_file_bytes(const OpenedPlace& target, const ipc::RequestBody& body, const WriteOptions& options,
                              const std::string& shown) {
    return options.append ? append_to_file(target, body, options, shown)
                          : replace_whole_file(target, body, options, shown);
}

OrderedByPath::OrderedByPath(Runner run_in_background) : run_in_background_(std::move(run_in_background)) {}

void OrderedByPath::post(const fs::path& key, std::function<void()> job) {
    bool idle = false;
    {
        const std::lock_guard lock(mutex_);
        auto& jobs = waiting_[key];
        idle = jobs.empty();
        jobs.push_back(std::move(job));
    }
    if (idle) run_in_background_([self = shared_from_this(), key] { self->drain(key); });
}

void OrderedByPath::drain(const fs::path& key) {
    for (;;) {
        std::function<void()> job;
        {
            const std::lock_guard lock(mutex_);
            job = std::move(waiting_.at(key).front());  // the emptied slot marks the key as busy
        }
        job();
        const std::lock_guard lock(mutex_);
        auto found = waiting_.find(key);
        found->second.pop_front();
        if (found->second.empty()) {
            waiting_.erase(found);
            return;
        }
    }
}

}  // namespace kestovar::shell
