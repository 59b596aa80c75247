#include "parallel_deflate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "file_io.h"
#include "usable_cores.h"
#include "zip_error.h"

namespace kestovar::zip_utils {
namespace {

using kestovar::helpers::errno_text;
using kestovar::helpers::FileDescriptor;

// Deflate looks back at most this far, so a piece carries the bytes before it as its dictionary.
constexpr size_t deflate_window = 32 << 10;
// Hand-offs in flight per worker: enough that a worker never waits behind a large one.
constexpr size_t jobs_per_worker = 4;

using Entries = std::shared_ptr<const std::vector<PlannedEntry>>;

// One hand-off to a worker: a batch of entries whose files are compressed whole (folders
// pass through it), or one piece of a large file.
struct Job {
    Entries entries;
    std::uint64_t length = 0;  // the bytes read: the batch's files together, or the piece's
    bool piece = false;
    std::uint64_t offset = 0;  // a piece's first byte in its file
    bool last = true;          // a piece that ends the entry's Deflate stream
};

// Grows without zeroing what it adds, as the compressor writes those bytes before anyone reads them.
template <class T>
struct LeftUninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = LeftUninitialised<U>;
    };
    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
};
using Bytes = std::vector<std::uint8_t, LeftUninitialised<std::uint8_t>>;

struct CompressedFile {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::size_t length = 0;  // its compressed bytes, which follow those of the files before it
};

// What one job made: a batch's files in its order (a folder is an empty file), or the one
// piece, their compressed bytes one after another in one buffer.
struct Compressed {
    Bytes bytes;
    std::vector<CompressedFile> files;
};

using JobResult = Result<Compressed>;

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

    // Compresses into `bytes`, whose memory is reused.
    JobResult compress(const Job& job, Bytes bytes) {
        if (!whole_ || !pieces_ready_)
            return Failure{"cannot start the Deflate compressor", ZipError::compression_failed};
        Compressed done{.bytes = std::move(bytes)};
        done.bytes.clear();
        if (job.piece) {
            if (auto piece = compress_piece(job.entries->front(), job, done); !piece.ok())
                return std::move(piece).failure();
            return done;
        }
        std::size_t bound = 0;
        for (const PlannedEntry& entry : *job.entries) {
            if (!entry.folder) bound += libdeflate_deflate_compress_bound(whole_.get(), entry.size);
        }
        done.bytes.reserve(bound);
        done.files.reserve(job.entries->size());
        for (const PlannedEntry& entry : *job.entries) {
            if (entry.folder) {
                done.files.emplace_back();
                continue;
            }
            if (auto file = compress_whole(entry, done); !file.ok()) return std::move(file).failure();
        }
        return done;
    }

private:
    Result<void> compress_whole(const PlannedEntry& entry, Compressed& into) {
        // The whole file: the entry's size and CRC must describe exactly the bytes compressed.
        if (auto read = kestovar::helpers::read_file(entry.source, entry.size, input_); !read.ok())
            return std::move(read).failure();
        const std::size_t start = into.bytes.size();
        into.bytes.resize(start + libdeflate_deflate_compress_bound(whole_.get(), input_.size()));
        const size_t written = libdeflate_deflate_compress(whole_.get(), input_.data(), input_.size(),
                                                           into.bytes.data() + start, into.bytes.size() - start);
        if (written == 0) return Failure{"cannot compress " + entry.source.string(), ZipError::compression_failed};
        into.bytes.resize(start + written);
        into.files.push_back(
            {.crc = libdeflate_crc32(0, input_.data(), input_.size()), .size = input_.size(), .length = written});
        return {};
    }

    // A piece ends on a byte boundary with an empty stored block (the last one with the
    // final block), so the pieces of a file joined in order are one Deflate stream.
    Result<void> compress_piece(const PlannedEntry& entry, const Job& job, Compressed& into) {
        const FileDescriptor file(::open(entry.source.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.valid())
            return errno_failure(errno, "cannot open " + entry.source.string() + ": " + errno_text(errno));
        // Each piece opens the file anew: one that grew or was replaced since the walk would be archived cut
        // short or mixed, under a CRC of the bytes read, so it fails the run as a file that shrinks does.
        struct stat info {};
        if (::fstat(file.get(), &info) != 0)
            return errno_failure(errno, "cannot read " + entry.source.string() + ": " + errno_text(errno));
        const bool replaced =
            entry.identity != FileIdentity{} && FileIdentity{info.st_dev, info.st_ino} != entry.identity;
        if (replaced || static_cast<std::uint64_t>(info.st_size) != entry.size)
            return Failure{"cannot read " + entry.source.string() + ": it changed while it was read",
                           kestovar::helpers::FileError::ends_early};
        const size_t dictionary = static_cast<size_t>(std::min<std::uint64_t>(job.offset, deflate_window));
        input_.resize(dictionary + job.length);
        const auto read =
            kestovar::helpers::read_exactly(file.get(), job.offset - dictionary, input_.data(), input_.size());
        if (!read.ok()) {
            const std::string why =
                read.code() == kestovar::helpers::FileError::ends_early ? "it changed while it was read" : read.error();
            return Failure{"cannot read " + entry.source.string() + ": " + why, read.code()};
        }
        const std::uint8_t* piece = input_.data() + dictionary;
        deflateReset(&pieces_);
        if (dictionary > 0) deflateSetDictionary(&pieces_, input_.data(), static_cast<uInt>(dictionary));
        into.bytes.resize(deflateBound(&pieces_, job.length) + 16);
        pieces_.next_in = const_cast<Bytef*>(piece);
        pieces_.avail_in = static_cast<uInt>(job.length);
        pieces_.next_out = into.bytes.data();
        pieces_.avail_out = static_cast<uInt>(into.bytes.size());
        const int status = deflate(&pieces_, job.last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status != (job.last ? Z_STREAM_END : Z_OK) || pieces_.avail_in != 0)
            return Failure{"cannot compress " + entry.source.string(), ZipError::compression_failed};
        into.bytes.resize(into.bytes.size() - pieces_.avail_out);
        into.files.push_back(
            {.crc = libdeflate_crc32(0, piece, job.length), .size = job.length, .length = into.bytes.size()});
        return {};
    }

    std::unique_ptr<libdeflate_compressor, CompressorFree> whole_;
    z_stream pieces_{};
    bool pieces_ready_ = false;
    std::vector<std::uint8_t> input_;
};

// The walk, the compression and the writing overlap. The walk gathers entries into batches
// and hands each batch over whole, so that one lock and one wake-up serve many small files;
// it never waits for the workers, only the bytes read are held to the window. Workers take
// jobs as the window allows and the writer takes results in order. The deques are only
// touched under the lock, and nothing outside it refers into them: jobs not yet queued may
// still be split.
class Pipeline {
public:
    explicit Pipeline(const DeflateSettings& settings) : settings_(settings) {}

    Result<void> run(const EntrySource& source, ZipWriter& writer) {
        const unsigned threads = settings_.threads != 0 ? settings_.threads : usable_cores();
        threads_ = threads;
        max_jobs_ = jobs_per_worker * threads;
        Result<void> written;
        {
            std::optional<std::jthread> walker;
            std::vector<std::jthread> workers;
            try {
                // The walk first: the workers have nothing to do until it hands over its first batch.
                walker.emplace([&] { walk(source); });
                for (unsigned i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
            } catch (const std::system_error& error) {
                // The workers that started would wait for a writer that never takes their results.
                stop();
                return Failure{"cannot start a thread to compress: " + error.code().message(), error.code()};
            }
            written = write_in_order(writer);
            stop();
        }
        return written.ok() ? walked_ : written;
    }

private:
    static constexpr size_t no_index = static_cast<size_t>(-1);

    void walk(const EntrySource& source) {
        std::vector<PlannedEntry> batch;
        std::uint64_t batch_bytes = 0;
        size_t batches = 0;
        // The first batches, one for each worker, hold a worker's share of one, so that every
        // worker starts soon instead of waiting for the walk to fill a batch for each.
        const auto full = [&](size_t limit) {
            return batches < threads_ ? std::max<size_t>(1, limit / threads_) : limit;
        };
        const auto hand_over_batch = [&] {
            if (batch.empty()) return;
            hand_over({Job{.entries = std::make_shared<const std::vector<PlannedEntry>>(std::move(batch)),
                           .length = batch_bytes}});
            batch = {};
            batch_bytes = 0;
            ++batches;
        };
        auto walked = source([&](PlannedEntry entry) {
            if (!entry.folder && entry.size > settings_.whole_file_limit) {
                hand_over_batch();
                hand_over(pieces_of(std::move(entry)));
                return;
            }
            batch_bytes += entry.size;
            batch.push_back(std::move(entry));
            if (batch.size() >= full(settings_.batch_entries) || batch_bytes >= full(settings_.batch_bytes))
                hand_over_batch();
        });
        hand_over_batch();
        const std::lock_guard lock(mutex_);
        walked_ = std::move(walked);
        walk_done_ = true;
        writer_ready_.notify_one();
        if (all_dispatched()) work_ready_.notify_all();
    }

    std::vector<Job> pieces_of(PlannedEntry entry) const {
        const std::uint64_t size = entry.size;
        const auto entries = std::make_shared<const std::vector<PlannedEntry>>(1, std::move(entry));
        std::vector<Job> pieces;
        for (std::uint64_t offset = 0; offset < size; offset += settings_.piece_bytes) {
            const std::uint64_t length = std::min<std::uint64_t>(settings_.piece_bytes, size - offset);
            pieces.push_back({.entries = entries,
                              .length = length,
                              .piece = true,
                              .offset = offset,
                              .last = offset + length == size});
        }
        return pieces;
    }

    void hand_over(std::vector<Job> jobs) {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        for (Job& job : jobs) jobs_.push_back(std::move(job));
        results_.resize(jobs_.size());
        dispatch_ahead();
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
            work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty() || all_dispatched(); });
            // With nothing more to come a worker ends at once, rather than with the run.
            if (stopping_ || queue_.empty()) return;
            const size_t index = queue_.front();
            queue_.pop_front();
            const Job job = jobs_[index];
            Bytes bytes = take_spare();
            lock.unlock();
            JobResult result = compressors.compress(job, std::move(bytes));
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
            while (splits_near_the_end(next_job_)) split(next_job_);
            const std::uint64_t length = jobs_[next_job_].length;
            const bool room = jobs_in_flight_ < max_jobs_ && bytes_in_flight_ + length <= settings_.read_ahead_bytes;
            if (jobs_in_flight_ != 0 && !room) break;
            queue_.push_back(next_job_);
            ++jobs_in_flight_;
            bytes_in_flight_ += length;
            ++queued;
        }
        if (queued == 1 && !all_dispatched())
            work_ready_.notify_one();
        else if (queued > 0)
            work_ready_.notify_all();
    }

    // Once the walk has ended, a batch among the last jobs is split before it is queued (its
    // rest again when its turn comes), so that the workers run out of work together instead
    // of waiting for one long batch. Each file is compressed alone either way: the archive is
    // the same. Called under the lock.
    bool splits_near_the_end(size_t index) const {
        const Job& job = jobs_[index];
        return walk_done_ && !job.piece && job.entries->size() > 1 && jobs_.size() - index <= threads_;
    }

    // Keeps the first half of the batch at `index` and puts the rest right after it.
    void split(size_t index) {
        Job& job = jobs_[index];
        const std::vector<PlannedEntry>& entries = *job.entries;
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
        auto first = std::make_shared<const std::vector<PlannedEntry>>(entries.begin(), middle);
        auto rest = std::make_shared<const std::vector<PlannedEntry>>(middle, entries.end());
        std::uint64_t first_length = 0;
        for (const PlannedEntry& entry : *first) first_length += entry.size;
        Job second{.entries = std::move(rest), .length = job.length - first_length};
        job.entries = std::move(first);
        job.length = first_length;
        jobs_.insert(jobs_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(second));
        results_.insert(results_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::nullopt);
    }

    // The walk has ended and every job is queued or taken. Called under the lock.
    bool all_dispatched() const { return walk_done_ && next_job_ == jobs_.size(); }

    // The writer's own: its entries go with it once written, rather than all at the end.
    struct Taken {
        Job job;
        JobResult result;
    };

    // A buffer written out before, so that its memory serves again. Called under the lock.
    Bytes take_spare() {
        if (spares_.empty()) return {};
        Bytes spare = std::move(spares_.back());
        spares_.pop_back();
        spare_capacity_ -= spare.capacity();
        return spare;
    }

    // The spares hold no more than the read-ahead window, and once the walk has ended no more
    // buffers than jobs still to queue: the writer frees the others as the end nears, instead
    // of all of them after it. What is not kept is left in `bytes`. Called under the lock.
    std::vector<Bytes> keep_spare(Bytes& bytes) {
        if (bytes.capacity() != 0 && spare_capacity_ + bytes.capacity() <= settings_.read_ahead_bytes) {
            spare_capacity_ += bytes.capacity();
            spares_.push_back(std::move(bytes));
        }
        std::vector<Bytes> unneeded;
        while (walk_done_ && spares_.size() > jobs_.size() - next_job_) {
            spare_capacity_ -= spares_.back().capacity();
            unneeded.push_back(std::move(spares_.back()));
            spares_.pop_back();
        }
        return unneeded;
    }

    // The job at `index` with its result; nothing when the walk ended before it. `written`
    // is the buffer of the result written before.
    std::optional<Taken> take_result(size_t index, Bytes written) {
        std::vector<Bytes> unneeded;  // freed once the lock is released, as `written` is if not kept
        std::unique_lock lock(mutex_);
        unneeded = keep_spare(written);
        awaited_result_ = index;
        writer_ready_.wait(lock, [&] { return index < jobs_.size() ? results_[index].has_value() : walk_done_; });
        awaited_result_ = no_index;
        if (index >= jobs_.size()) return std::nullopt;
        --jobs_in_flight_;
        bytes_in_flight_ -= jobs_[index].length;
        Taken taken{std::move(jobs_[index]), std::move(*results_[index])};
        results_[index].reset();
        dispatch_ahead();
        return taken;
    }

    Result<void> write_in_order(ZipWriter& writer) {
        std::uint32_t crc = 0;
        std::uint64_t size = 0;
        Bytes written;
        for (size_t index = 0;; ++index) {
            std::optional<Taken> taken = take_result(index, std::move(written));
            if (!taken) return {};
            if (!taken->result.ok()) return taken->result.failure();
            Compressed& done = taken->result.value();
            const Job& job = taken->job;
            std::span<const std::uint8_t> data(done.bytes);
            if (job.piece) {
                const CompressedFile& piece = done.files.front();
                if (job.offset == 0) {
                    if (auto begun = writer.begin_file(job.entries->front().name); !begun.ok()) return begun;
                    crc = 0;
                    size = 0;
                }
                crc = static_cast<std::uint32_t>(crc32_combine(crc, piece.crc, static_cast<z_off_t>(piece.size)));
                size += piece.size;
                if (auto appended = writer.append(data); !appended.ok()) return appended;
                if (job.last) {
                    if (auto ended = writer.end_file(crc, size); !ended.ok()) return ended;
                }
            } else {
                for (size_t i = 0; i < job.entries->size(); ++i) {
                    const PlannedEntry& entry = (*job.entries)[i];
                    const CompressedFile& file = done.files[i];
                    const auto added = entry.folder
                                           ? writer.add_folder(entry.name)
                                           : writer.add_file(entry.name, file.crc, file.size, data.first(file.length));
                    if (!added.ok()) return added;
                    data = data.subspan(file.length);
                }
            }
            written = std::move(done.bytes);
        }
    }

    const DeflateSettings& settings_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    // What the writer waits on arrived: its job's result, or the walk's end.
    std::condition_variable writer_ready_;
    std::deque<Job> jobs_;
    std::deque<std::optional<JobResult>> results_;
    std::deque<size_t> queue_;
    std::vector<Bytes> spares_;
    std::size_t spare_capacity_ = 0;
    bool walk_done_ = false;
    Result<void> walked_;
    size_t next_job_ = 0;
    size_t max_jobs_ = 0;
    size_t threads_ = 0;
    size_t jobs_in_flight_ = 0;
    std::uint64_t bytes_in_flight_ = 0;
    size_t awaited_result_ = no_index;
    bool stopping_ = false;
};

}  // namespace

Result<void> write_entries(const EntrySource& source, ZipWriter& writer, const DeflateSettings& settings) {
    return Pipeline(settings).run(source, writer);
}

}  // namespace kestovar::zip_utils
