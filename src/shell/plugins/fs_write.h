#pragma once

#include "fs_place.h"
#include "request.h"

#include <sys/types.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kestovar::shell {

struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;  // before the umask, as for any new file
    std::optional<int> base_dir;
};

// Writes `body`, piece after piece, to the entry `target.name` of the opened folder `target.folder`. A whole file
// is written beside the target and renamed over it, so a reader, a crash or a power cut sees the old file or the
// new one, never a part; an append adds to the file itself. The final component is never followed if it is a
// link. Failures name `shown`, the path as the page gave it, and carry the errno.
Result<void> write_file_bytes(const OpenedPlace& target, const ipc::RequestBody& body, const WriteOptions& options,
                              const std::string& shown);

// Runs the jobs posted for one key one after another, in the order they were posted; jobs of
// different keys run side by side on background threads. Jobs must not throw.
class OrderedByPath : public std::enable_shared_from_this<OrderedByPath> {
public:
    using Runner = std::function<void(std::function<void()>)>;
    explicit OrderedByPath(Runner run_in_background);

    void post(const std::filesystem::path& key, std::function<void()> job);

private:
    void drain(const std::filesystem::path& key);

    Runner run_in_background_;
    std::mutex mutex_;
    std::map<std::filesystem::path, std::deque<std::function<void()>>> waiting_;  // the front one runs
};

}  // namespace kestovar::shell
