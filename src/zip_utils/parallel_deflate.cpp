#include "parallel_deflate.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "file_io.h"
#include "usable_cores.h"

namespace kestovar::zip_utils {
namespace {

using kestovar::helpers::errno_text;
using kestovar::helpers::FileDescriptor;

// Deflate looks back at most this far, so a piece carries the bytes before it as its dictionary.
constexpr size_t deflate_window = 32 << 10;
// Files in flight per worker: small files are many, and a worker must never wait behind a large one.
constexpr size_t jobs_per_worker = 64;

// One file, or one piece of a large file.
struct Job {
    size_t entry = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;  // the size found by the walk, or the piece's
    bool whole = true;
    bool last = true;  // the piece that ends the entry's Deflate stream
};

struct Compressed {
    std::vector<std::uint8_t> data;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

void add_jobs(size_t index, const PlannedEntry& entry, const DeflateSettings& settings, std::deque<Job>& jobs) {
    if (entry.folder) return;
    if (entry.size <= settings.whole_file_limit) {
        jobs.push_back({.entry = index, .length = entry.size});
        return;
    }
    for (std::uint64_t offset = 0; offset < entry.size; offset += settings.piece_bytes) {
        const std::uint64_t length = std::min<std::uint64_t>(settings.piece_bytes, entry.size - offset);
        jobs.push_back({.entry = index,
                        .offset = offset,
                        .length = length,
                        .whole = false,
                        .last = offset + length == entry.size});
    }
}

// The whole file: the entry's size and CRC must describe exactly the bytes compressed.
Result<void> read_whole(const std::filesystem::path& path, std::uint64_t size_hint, std::vector<std::uint8_t>& bytes) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return Failure{"cannot open " + path.string() + ": " + errno_text(errno)};
    bytes.resize(static_cast<size_t>(size_hint) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failure{"cannot read " + path.string() + ": " + errno_text(errno)};
        }
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return {};
}

struct CompressorFree {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};

// What one worker compresses with: libdeflate for whole files, zlib for pieces (which
// need a dictionary and a stream that does not end).
class Compressors {
public:
    explicit Compressors(int level) : whole_(libdeflate_alloc_compressor(level)) {
        pieces_ready_ = deflateInit2(&pieces_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Compressors() {
        if (pieces_ready_) deflateEnd(&pieces_);
    }
    Compressors(const Compressors&) = delete;
    Compressors& operator=(const Compressors&) = delete;

    Result<Compressed> compress(const PlannedEntry& entry, const Job& job) {
        if (!whole_ || !pieces_ready_) return Failure{"cannot start the Deflate compressor"};
        return job.whole ? compress_whole(entry) : compress_piece(entry, job);
    }

private:
    Result<Compressed> compress_whole(const PlannedEntry& entry) {
        if (auto read = read_whole(entry.source, entry.size, input_); !read.ok())
            return Failure{std::move(read).error()};
        Compressed result;
        result.size = input_.size();
        result.crc = libdeflate_crc32(0, input_.data(), input_.size());
        result.data.resize(libdeflate_deflate_compress_bound(whole_.get(), input_.size()));
        const size_t written = libdeflate_deflate_compress(whole_.get(), input_.data(), input_.size(),
                                                           result.data.data(), result.data.size());
        if (written == 0) return Failure{"cannot compress " + entry.source.string()};
        result.data.resize(written);
        return result;
    }

    // A piece ends on a byte boundary with an empty stored block (the last one with the
    // final block), so the pieces of a file joined in order are one Deflate stream.
    Result<Compressed> compress_piece(const PlannedEntry& entry, const Job& job) {
        Compressed result;
        const FileDescriptor file(::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.valid()) return Failure{"cannot open " + entry.source.string() + ": " + errno_text(errno)};
        const size_t dictionary = static_cast<size_t>(std::min<std::uint64_t>(job.offset, deflate_window));
        input_.resize(dictionary + job.length);
        errno = 0;
        if (!kestovar::helpers::read_exactly(file.get(), job.offset - dictionary, input_.data(), input_.size())) {
            const std::string why = errno != 0 ? errno_text(errno) : "it changed while it was read";
            return Failure{"cannot read " + entry.source.string() + ": " + why};
        }
        const std::uint8_t* piece = input_.data() + dictionary;
        result.size = job.length;
        result.crc = libdeflate_crc32(0, piece, job.length);
        deflateReset(&pieces_);
        if (dictionary > 0) deflateSetDictionary(&pieces_, input_.data(), static_cast<uInt>(dictionary));
        result.data.resize(deflateBound(&pieces_, job.length) + 16);
        pieces_.next_in = const_cast<Bytef*>(piece);
        pieces_.avail_in = static_cast<uInt>(job.length);
        pieces_.next_out = result.data.data();
        pieces_.avail_out = static_cast<uInt>(result.data.size());
        const int status = deflate(&pieces_, job.last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status != (job.last ? Z_STREAM_END : Z_OK) || pieces_.avail_in != 0)
            return Failure{"cannot compress " + entry.source.string()};
        result.data.resize(result.data.size() - pieces_.avail_out);
        return result;
    }

    std::unique_ptr<libdeflate_compressor, CompressorFree> whole_;
    z_stream pieces_{};
    bool pieces_ready_ = false;
    std::vector<std::uint8_t> input_;
};

// The walk, the compression and the writing overlap: the walk adds entries and their
// jobs, workers take jobs as the window allows, and the writer takes results in order.
// The deques are only touched under the lock; their elements never move. Each thread is
// woken only for what it waits on, so that small files do not cost a wake-up of all.
class Pipeline {
public:
    explicit Pipeline(const DeflateSettings& settings) : settings_(settings) {}

    Result<void> run(const EntrySource& source, ZipWriter& writer) {
        const unsigned threads = settings_.threads != 0 ? settings_.threads : usable_cores();
        max_jobs_ = jobs_per_worker * threads;
        Result<void> written;
        {
            std::vector<std::jthread> workers;
            for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
            const std::jthread walker([&] { walk(source); });
            written = write_in_order(writer);
            stop();
        }
        return written.ok() ? walked_ : written;
    }

private:
    static constexpr size_t no_index = static_cast<size_t>(-1);

    void walk(const EntrySource& source) {
        auto walked = source([this](PlannedEntry entry) {
            const std::lock_guard lock(mutex_);
            if (stopping_) return;
            plan_.push_back(std::move(entry));
            add_jobs(plan_.size() - 1, plan_.back(), settings_, jobs_);
            results_.resize(jobs_.size());
            dispatch_ahead();
            if (awaited_entry_ < plan_.size()) writer_ready_.notify_one();
        });
        const std::lock_guard lock(mutex_);
        walked_ = std::move(walked);
        walk_done_ = true;
        writer_ready_.notify_one();
    }

    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
    }

    void work() {
        Compressors compressors(settings_.level);
        std::unique_lock lock(mutex_);
        for (;;) {
            work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const size_t index = queue_.front();
            queue_.pop_front();
            const Job job = jobs_[index];
            const PlannedEntry* entry = &plan_[job.entry];
            lock.unlock();
            Result<Compressed> result = compressors.compress(*entry, job);
            lock.lock();
            results_[index] = std::move(result);
            if (index == awaited_result_) writer_ready_.notify_one();
        }
    }

    // Queues jobs ahead of the writer while the window allows; the next job the writer
    // needs is always queued. Called under the lock.
    void dispatch_ahead() {
        size_t queued = 0;
        for (; next_job_ < jobs_.size(); ++next_job_) {
            const std::uint64_t length = jobs_[next_job_].length;
            const bool room = jobs_in_flight_ < max_jobs_ && bytes_in_flight_ + length <= settings_.read_ahead_bytes;
            if (jobs_in_flight_ != 0 && !room) break;
            queue_.push_back(next_job_);
            ++jobs_in_flight_;
            bytes_in_flight_ += length;
            ++queued;
        }
        if (queued == 1)
            work_ready_.notify_one();
        else if (queued > 1)
            work_ready_.notify_all();
    }

    // The entry at `index` once the walk has given it; nothing when the walk ended before.
    std::optional<PlannedEntry> entry_at(size_t index) {
        std::unique_lock lock(mutex_);
        awaited_entry_ = index;
        writer_ready_.wait(lock, [&] { return index < plan_.size() || walk_done_; });
        awaited_entry_ = no_index;
        if (index >= plan_.size()) return std::nullopt;
        return plan_[index];
    }

    struct Taken {
        Result<Compressed> result;
        bool last = true;
    };

    Taken take_result(size_t index) {
        std::unique_lock lock(mutex_);
        awaited_result_ = index;
        writer_ready_.wait(lock, [&] { return results_[index].has_value(); });
        awaited_result_ = no_index;
        Taken taken{std::move(*results_[index]), jobs_[index].last};
        results_[index].reset();
        --jobs_in_flight_;
        bytes_in_flight_ -= jobs_[index].length;
        dispatch_ahead();
        return taken;
    }

    Result<void> write_in_order(ZipWriter& writer) {
        size_t next_result = 0;
        for (size_t i = 0;; ++i) {
            const auto entry = entry_at(i);
            if (!entry) return {};
            if (entry->folder) {
                if (auto added = writer.add_folder(entry->name); !added.ok()) return added;
                continue;
            }
            if (entry->size <= settings_.whole_file_limit) {
                const Taken taken = take_result(next_result++);
                if (!taken.result.ok()) return Failure{taken.result.error()};
                const Compressed& file = taken.result.value();
                if (auto added = writer.add_file(entry->name, file.crc, file.size, file.data); !added.ok())
                    return added;
                continue;
            }
            if (auto begun = writer.begin_file(entry->name); !begun.ok()) return begun;
            std::uint32_t crc = 0;
            std::uint64_t size = 0;
            for (bool last = false; !last;) {
                const Taken taken = take_result(next_result++);
                if (!taken.result.ok()) return Failure{taken.result.error()};
                const Compressed& piece = taken.result.value();
                last = taken.last;
                crc = static_cast<std::uint32_t>(crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.size)));
                size += piece.size;
                if (auto appended = writer.append(piece.data); !appended.ok()) return appended;
            }
            if (auto ended = writer.end_file(crc, size); !ended.ok()) return ended;
        }
    }

    const DeflateSettings& settings_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    // What the writer waits on arrived: its entry from the walk (or the walk's end), or its result.
    std::condition_variable writer_ready_;
    std::deque<PlannedEntry> plan_;
    std::deque<Job> jobs_;
    std::deque<std::optional<Result<Compressed>>> results_;
    std::deque<size_t> queue_;
    bool walk_done_ = false;
    Result<void> walked_;
    size_t next_job_ = 0;
    size_t max_jobs_ = 0;
    size_t jobs_in_flight_ = 0;
    std::uint64_t bytes_in_flight_ = 0;
    size_t awaited_entry_ = no_index;
    size_t awaited_result_ = no_index;
    bool stopping_ = false;
};

}  // namespace

Result<void> write_entries(const EntrySource& source, ZipWriter& writer, const DeflateSettings& settings) {
    return Pipeline(settings).run(source, writer);
}

}  // namespace kestovar::zip_utils
