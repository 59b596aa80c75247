#include "parallel_deflate.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace app::zip_utils {
namespace {

struct CompressedFile {
    std::vector<std::uint8_t> data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::optional<std::string> error;
};

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

std::string errno_text() { return std::error_code(errno, std::generic_category()).message(); }

// The whole file: the entry's size and CRC must describe exactly the bytes compressed.
std::optional<std::string> read_whole(const std::filesystem::path& path, std::uint64_t size_hint,
                                      std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "cannot open " + path.string() + ": " + errno_text();
    bytes.resize(static_cast<size_t>(size_hint) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const std::string failure = "cannot read " + path.string() + ": " + errno_text();
            ::close(fd);
            return failure;
        }
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(filled);
    return std::nullopt;
}

CompressedFile compress(const PlannedEntry& entry, libdeflate_compressor* compressor) {
    CompressedFile result;
    std::vector<std::uint8_t> content;
    if (auto failure = read_whole(entry.source, entry.size, content)) {
        result.error = std::move(failure);
        return result;
    }
    result.size = content.size();
    result.crc = libdeflate_crc32(0, content.data(), content.size());
    result.data.resize(libdeflate_deflate_compress_bound(compressor, content.size()));
    const size_t written =
        libdeflate_deflate_compress(compressor, content.data(), content.size(), result.data.data(), result.data.size());
    if (written == 0) {
        result.error = "cannot compress " + entry.source.string();
        return result;
    }
    result.data.resize(written);
    return result;
}

class Pipeline {
public:
    Pipeline(const std::vector<PlannedEntry>& plan, const DeflateSettings& settings)
        : plan_(plan), settings_(settings), results_(plan.size()) {}

    std::optional<std::string> run(ZipWriter& writer) {
        const unsigned threads = settings_.threads != 0 ? settings_.threads : std::max(1u, std::thread::hardware_concurrency());
        max_jobs_ = 2 * static_cast<size_t>(threads);
        std::vector<std::jthread> workers;
        for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
        auto failure = write_in_order(writer);
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        return failure;
    }

private:
    void work() {
        const Compressor compressor(libdeflate_alloc_compressor(settings_.level));
        for (;;) {
            size_t index = 0;
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                index = queue_.front();
                queue_.pop_front();
            }
            CompressedFile result;
            if (compressor) {
                result = compress(plan_[index], compressor.get());
            } else {
                result.error = "cannot start the Deflate compressor";
            }
            {
                const std::lock_guard lock(mutex_);
                results_[index] = std::move(result);
            }
            result_ready_.notify_all();
        }
    }

    // Queues files ahead of the writer while the read-ahead allows; the next file the
    // writer needs is always queued.
    void dispatch_ahead() {
        const std::lock_guard lock(mutex_);
        bool queued = false;
        for (; next_ < plan_.size(); ++next_) {
            const PlannedEntry& entry = plan_[next_];
            if (entry.folder) continue;
            const bool room = jobs_in_flight_ < max_jobs_ && bytes_in_flight_ + entry.size <= settings_.read_ahead_bytes;
            if (jobs_in_flight_ != 0 && !room) break;
            queue_.push_back(next_);
            ++jobs_in_flight_;
            bytes_in_flight_ += entry.size;
            queued = true;
        }
        if (queued) work_ready_.notify_all();
    }

    std::optional<std::string> write_in_order(ZipWriter& writer) {
        for (size_t i = 0; i < plan_.size(); ++i) {
            const PlannedEntry& entry = plan_[i];
            if (entry.folder) {
                if (!writer.add_folder(entry.name)) return writer.error();
                continue;
            }
            dispatch_ahead();
            CompressedFile result;
            {
                std::unique_lock lock(mutex_);
                result_ready_.wait(lock, [&] { return results_[i].has_value(); });
                result = std::move(*results_[i]);
                results_[i].reset();
                --jobs_in_flight_;
                bytes_in_flight_ -= entry.size;
            }
            if (result.error) return result.error;
            if (!writer.add_file(entry.name, result.crc, result.size, result.data)) return writer.error();
        }
        return std::nullopt;
    }

    const std::vector<PlannedEntry>& plan_;
    const DeflateSettings& settings_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable result_ready_;
    std::deque<size_t> queue_;
    std::vector<std::optional<CompressedFile>> results_;
    size_t next_ = 0;
    size_t max_jobs_ = 0;
    size_t jobs_in_flight_ = 0;
    std::uint64_t bytes_in_flight_ = 0;
    bool stopping_ = false;
};

}  // namespace

std::optional<std::string> write_entries(const std::vector<PlannedEntry>& plan, ZipWriter& writer,
                                         const DeflateSettings& settings) {
    return Pipeline(plan, settings).run(writer);
}

}  // namespace app::zip_utils
