/*
 * Opens one ZIP entry and streams its decompressed bytes, whatever its method. open_entry compares
 * the directory record with the local header, picks a Decoder and hands it to an EntryReader with
 * the bytes already read. Each read feeds the decoder from an input block, refilled from the file
 * as it empties, until some output appears. The decoders report only what one step took and gave;
 * the reader keeps the totals and the running CRC-32. Size and CRC are settled only when the data
 * ends, so a caller has to read until it gets 0 to know that the entry is whole.
 */
#include "entry_reader.h"

#include "file_io.h"
#include "zip_format.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace kestovar::zip_utils {

// Both counts are for one step, from the start of the buffers it was given. `finished` may come
// together with output, which the reader still hands out before it ends.
struct DecodeStep {
    size_t consumed = 0;
    size_t produced = 0;
    bool finished = false;
};

// One streaming decompressor: takes input, gives output.
class Decoder {
public:
    // Virtual because the reader owns its decoder through this base, and each library's state is
    // released in the derived destructor.
    virtual ~Decoder() = default;
    // `input_ends`: nothing follows the input given.
    virtual Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool input_ends, std::uint8_t* out,
                                    size_t out_size) = 0;
};

namespace {

using namespace zip_format;

constexpr size_t lzma_header_size = 9;  // version (2 bytes), property size (2 bytes), properties
// Bounds a refill as well as the share of the data that open_entry reads along with the local
// header.
constexpr size_t input_block = 1 << 20;
// Room for a local extra field longer than the directory's (timestamps, Zip64 sizes).
constexpr size_t local_extra_guess = 64;
// Deflate entries up to this size are decoded in one call.
constexpr std::uint64_t whole_inflate_limit = 4 << 20;
constexpr const char* invalid_data = "Compressed data invalid";

// Rounds up, so that a need just over a limit never prints as the limit itself: 64 MiB and one
// byte gives "65 MiB".
std::string mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

// Within InflateDecoder this code also means "try again with zlib"; see its step().
Failure corrupt(std::string text) { return {std::move(text), ZipError::damaged_entry}; }

Failure unreadable(std::string text) { return {std::move(text), ZipError::unreadable_entry}; }

// What a decoder tells when the data goes on past the entry's size; the reader says how far.
Failure past_declared_size() { return {"the entry holds more than it declares", ZipError::over_declared_size}; }

class StoredDecoder final : public Decoder {
public:
    Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool input_ends, std::uint8_t* out,
                            size_t out_size) override {
        const size_t moved = std::min(in_size, out_size);
        std::memcpy(out, in, moved);
        // The end needs both the last input and room for all of it: 10 final bytes with room for 4
        // go out as 4, 4 and 2, and only the third step finishes.
        return DecodeStep{moved, moved, input_ends && moved == in_size};
    }
};

// Deflate through libdeflate in one call when the whole entry is at hand and small,
// through zlib as a stream otherwise (or when libdeflate finds a fault, so that what
// comes before the fault is still written).
class InflateDecoder final : public Decoder {
public:
    explicit InflateDecoder(std::uint64_t declared_size) : declared_size_(declared_size) {}
    ~InflateDecoder() override {
        // Both decoders may exist at once: after a failed one-call attempt the libdeflate one
        // stays allocated while zlib does the work.
        if (stream_ready_) inflateEnd(&stream_);
        if (whole_decoder_ != nullptr) libdeflate_free_decompressor(whole_decoder_);
    }

    Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool input_ends, std::uint8_t* out,
                            size_t out_size) override {
        // Only data read whole from its start: the last piece of a longer stream may also parse as a
        // stream of its own, and decode to other bytes.
        if (!tried_whole_ && input_ends && !stream_ready_ && declared_size_ <= whole_inflate_limit) {
            // Set before the attempt, so that there is one at most, however it ends.
            tried_whole_ = true;
            auto whole = inflate_whole(in, in_size, out, out_size);
            // Damage falls through to zlib, which starts over on the same input, as nothing was
            // reported as consumed, and overwrites whatever the attempt left in `out`. Other
            // failures, such as too much data, are final.
            if (whole.ok() || whole.code() != ZipError::damaged_entry) return whole;
        }
        if (whole_) return serve_whole(out, out_size);
        return inflate_stream(in, in_size, out, out_size);
    }

private:
    Result<DecodeStep> inflate_whole(const std::uint8_t* in, size_t in_size, std::uint8_t* out, size_t out_size) {
        whole_decoder_ = libdeflate_alloc_decompressor();
        // Reported as damage so that step() goes on with zlib instead of giving up the entry.
        if (whole_decoder_ == nullptr) return corrupt(invalid_data);
        const auto size = static_cast<size_t>(declared_size_);
        // Straight into the caller's buffer when the entry fits, with one byte to spare.
        const bool direct = out_size > size;
        // The reader offers one byte more than the entry's size only when its caller's buffer is
        // larger than the entry. An entry of 100 bytes read into 4096 gets 101 and decodes
        // directly; read into 100 it gets 100 and goes through `whole_`.
        if (!direct) whole_.emplace(size);
        size_t used = 0;
        size_t produced = 0;
        const auto result = libdeflate_deflate_decompress_ex(whole_decoder_, in, in_size, direct ? out : whole_->data(),
                                                             size, &used, &produced);
        // The room given was exactly the declared size, so running out of it means that the data
        // goes on. Too little output still counts as success here, since `produced` is asked for;
        // the reader finds the shortfall at the end.
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return past_declared_size();
        if (result != LIBDEFLATE_SUCCESS) {
            whole_.reset();
            return corrupt(invalid_data);
        }
        if (direct) return DecodeStep{used, produced, true};
        whole_->resize(produced);
        // Takes the input but gives no output yet. The reader then calls step() again, which
        // serves the bytes from `whole_`.
        return DecodeStep{used, 0, false};
    }

    DecodeStep serve_whole(std::uint8_t* out, size_t out_size) {
        const size_t moved = std::min(out_size, whole_->size() - served_);
        std::memcpy(out, whole_->data() + served_, moved);
        served_ += moved;
        return {0, moved, served_ == whole_->size()};
    }

    Result<DecodeStep> inflate_stream(const std::uint8_t* in, size_t in_size, std::uint8_t* out, size_t out_size) {
        if (!stream_ready_) {
            // Negative window bits select raw Deflate, as ZIP stores it: without the zlib header
            // and checksum.
            if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return corrupt(invalid_data);
            stream_ready_ = true;
        }
        stream_.next_in = const_cast<Bytef*>(in);
        // zlib counts in 32 bits. A larger buffer is cut short, and the counts returned tell the
        // reader how far this step really got.
        stream_.avail_in = static_cast<uInt>(std::min<size_t>(in_size, UINT32_MAX));
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(std::min<size_t>(out_size, UINT32_MAX));
        const uInt given_in = stream_.avail_in;
        const uInt given_out = stream_.avail_out;
        const int result = inflate(&stream_, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible. It goes back as a step of zero
        // counts, and the reader decides whether more input can come or the data is cut off.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return corrupt(invalid_data);
        return DecodeStep{given_in - stream_.avail_in, given_out - stream_.avail_out, result == Z_STREAM_END};
    }

    std::uint64_t declared_size_;
    bool tried_whole_ = false;
    libdeflate_decompressor* whole_decoder_ = nullptr;
    // Set only while an entry decoded in one call waits to be served in pieces; step() then leaves
    // zlib alone. It holds at most `whole_inflate_limit` bytes.
    std::optional<std::vector<std::uint8_t>> whole_;
    size_t served_ = 0;
    z_stream stream_{};
    bool stream_ready_ = false;
};

class Bzip2Decoder final : public Decoder {
public:
    // A constructor cannot return a failure, so the outcome is kept for ready_or_null, and for the
    // destructor, which ends only a stream that was started.
    Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
    ~Bzip2Decoder() override {
        if (ready_) BZ2_bzDecompressEnd(&stream_);
    }
    bool ready() const { return ready_; }

    Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool, std::uint8_t* out, size_t out_size) override {
        stream_.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(in));
        stream_.avail_in = static_cast<unsigned>(std::min<size_t>(in_size, UINT32_MAX));
        stream_.next_out = reinterpret_cast<char*>(out);
        stream_.avail_out = static_cast<unsigned>(std::min<size_t>(out_size, UINT32_MAX));
        const unsigned given_in = stream_.avail_in;
        const unsigned given_out = stream_.avail_out;
        const int result = BZ2_bzDecompress(&stream_);
        if (result != BZ_OK && result != BZ_STREAM_END) return corrupt(invalid_data);
        return DecodeStep{given_in - stream_.avail_in, given_out - stream_.avail_out, result == BZ_STREAM_END};
    }

private:
    bz_stream stream_{};
    bool ready_ = false;
};

// Decodes both XZ and ZIP's LZMA: the two factories differ in how they start `stream_`, and step()
// serves either. Only lzma() sets `known_size_`; an XZ stream that runs too long is caught by the
// reader's spare byte of room.
class LzmaDecoder final : public Decoder {
public:
    static std::unique_ptr<LzmaDecoder> xz() {
        auto decoder = std::unique_ptr<LzmaDecoder>(new LzmaDecoder);
        // The memory limit is not tested here but once the stream's headers are decoded, so step()
        // is what reports it.
        if (lzma_stream_decoder(&decoder->stream_, xz_memory_limit, 0) != LZMA_OK) return nullptr;
        return decoder;
    }

    // `properties` are the 5 property bytes of the ZIP LZMA header. Whether an end
    // marker follows is not trusted: the decoder accepts both forms. The dictionary
    // is held to the entry's size, which no valid stream can reach past.
    static Result<std::unique_ptr<Decoder>> lzma(const std::uint8_t* properties, std::uint64_t size) {
        lzma_options_lzma options{};
        lzma_filter filter{.id = LZMA_FILTER_LZMA1EXT, .options = nullptr};
        if (lzma_properties_decode(&filter, nullptr, properties, 5) != LZMA_OK)
            return corrupt("its LZMA properties do not read");
        // liblzma allocated these options with malloc. Copying them and freeing at once leaves
        // nothing to release on the returns below.
        options = *static_cast<lzma_options_lzma*>(filter.options);
        free(filter.options);
        // A header asking for 1 GiB in an entry of 10 MiB needs only 10 MiB and is accepted; in an
        // entry of 200 MiB it needs 200 MiB and is refused. Tiny entries are raised to the
        // smallest dictionary liblzma takes.
        const std::uint64_t needed =
            std::max<std::uint64_t>(LZMA_DICT_SIZE_MIN, std::min<std::uint64_t>(options.dict_size, size));
        if (needed > lzma_dictionary_limit) {
            return Failure{"its LZMA dictionary of " + mebibytes(needed) + " is more than the " +
                               mebibytes(lzma_dictionary_limit) + " allowed",
                           ZipError::over_memory_limit};
        }
        auto decoder = std::unique_ptr<LzmaDecoder>(new LzmaDecoder);
        decoder->options_ = options;
        decoder->options_.dict_size = static_cast<std::uint32_t>(needed);
        decoder->options_.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        // The size is passed as two 32-bit halves: 5 GiB gives low 0x40000000 and high 1.
        decoder->options_.ext_size_low = static_cast<std::uint32_t>(size);
        decoder->options_.ext_size_high = static_cast<std::uint32_t>(size >> 32);
        decoder->known_size_ = size;
        const std::array<lzma_filter, 2> chain = {
            lzma_filter{.id = LZMA_FILTER_LZMA1EXT, .options = &decoder->options_},
            lzma_filter{.id = LZMA_VLI_UNKNOWN, .options = nullptr}};
        if (lzma_raw_decoder(&decoder->stream_, chain.data()) != LZMA_OK)
            return unreadable("its LZMA decoder cannot start");
        return std::unique_ptr<Decoder>(std::move(decoder));
    }
    // Also correct for a stream that never started, because `stream_` begins as LZMA_STREAM_INIT.
    ~LzmaDecoder() override { lzma_end(&stream_); }

    Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool input_ends, std::uint8_t* out,
                            size_t out_size) override {
        stream_.next_in = in;
        stream_.avail_in = in_size;
        stream_.next_out = out;
        stream_.avail_out = out_size;
        // After LZMA_FINISH, liblzma expects the same action on later calls and input that shrinks
        // only by what it took. Both hold: `input_ends` never turns false again, and the reader
        // advances by `consumed`.
        const lzma_ret result = lzma_code(&stream_, input_ends ? LZMA_FINISH : LZMA_RUN);
        if (result == LZMA_MEMLIMIT_ERROR) {
            return Failure{"the entry needs " + mebibytes(lzma_memusage(&stream_)) +
                               " of memory to decode, more than the " + mebibytes(xz_memory_limit) + " allowed",
                           ZipError::over_memory_limit};
        }
        // Bound to the entry's size, the decoder stops where the data goes on past it.
        if (result == LZMA_DATA_ERROR && known_size_ && stream_.total_out == *known_size_) return past_declared_size();
        if (result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR) {
            return corrupt(invalid_data);
        }
        return DecodeStep{in_size - stream_.avail_in, out_size - stream_.avail_out, result == LZMA_STREAM_END};
    }

private:
    LzmaDecoder() = default;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_options_lzma options_{};
    std::optional<std::uint64_t> known_size_;
};

class ZstdDecoder final : public Decoder {
public:
    ZstdDecoder() : context_(ZSTD_createDCtx()) {
        // Makes the library refuse a frame whose window is larger, before allocating for it;
        // step() turns that refusal into the memory limit error.
        if (context_ != nullptr) ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, zstd_window_log_limit);
    }
    ~ZstdDecoder() override { ZSTD_freeDCtx(context_); }
    bool ready() const { return context_ != nullptr; }

    Result<DecodeStep> step(const std::uint8_t* in, size_t in_size, bool, std::uint8_t* out, size_t out_size) override {
        ZSTD_inBuffer input{in, in_size, 0};
        ZSTD_outBuffer output{out, out_size, 0};
        const size_t result = ZSTD_decompressStream(context_, &output, &input);
        if (ZSTD_isError(result)) {
            if (ZSTD_getErrorCode(result) == ZSTD_error_frameParameter_windowTooLarge) {
                return Failure{"its Zstandard window is more than the " +
                                   mebibytes(std::uint64_t{1} << zstd_window_log_limit) + " allowed",
                               ZipError::over_memory_limit};
            }
            return corrupt(ZSTD_getErrorName(result));
        }
        // Zero means that a frame is complete and flushed. A positive result is only a hint about
        // the next input size.
        return DecodeStep{input.pos, output.pos, result == 0};
    }

private:
    ZSTD_DCtx* context_;
};

// Gives a library that failed to start the same null result as LzmaDecoder::xz(), so that
// open_entry needs one test for all. It takes the concrete type because Decoder has no ready().
template <typename T>
std::unique_ptr<Decoder> ready_or_null(std::unique_ptr<T> decoder) {
    if (!decoder->ready()) return nullptr;
    return decoder;
}

// Keep in step with the switch in open_entry: a method accepted here without a case there would be
// reported as a decoder that cannot start.
bool is_readable_method(std::uint16_t method) {
    return method == method_stored || method == method_deflate || method == method_bzip2 || method == method_lzma ||
           method == method_zstd || method == method_xz;
}

}  // namespace

EntryReader::EntryReader(int fd, EntryData data, std::unique_ptr<Decoder> decoder, std::vector<std::uint8_t> head,
                         size_t data_in_head)
    : fd_(fd),
      decoder_(std::move(decoder)),
      declared_size_(data.size),
      declared_crc_(data.crc),
      input_(std::move(head)) {
    // The part of `head` that belongs to this entry; what follows may be the next record. With 200
    // bytes in `head` and data from 50, a compressed size of 100 leaves nothing to read later, and
    // one of 1000 uses 150 and leaves 850. When the data starts past `head`, nothing is available
    // and the first read refills.
    const size_t available =
        data_in_head < input_.size()
            ? static_cast<size_t>(std::min<std::uint64_t>(input_.size() - data_in_head, data.compressed_size))
            : 0;
    in_pos_ = available > 0 ? data_in_head : 0;
    // An end position within `input_`, not a count.
    in_size_ = available > 0 ? data_in_head + available : 0;
    next_offset_ = data.offset + available;
    raw_left_ = data.compressed_size - available;
}

// Defined here because the header only declares Decoder, and destroying the unique_ptr needs the
// whole type.
EntryReader::~EntryReader() = default;

// Overwrites `input_` from its start, so it may be called only when everything in it has been
// consumed.
Result<void> EntryReader::refill() {
    const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(raw_left_, input_block));
    if (input_.size() < wanted) input_.resize(wanted);
    if (const auto read = kestovar::helpers::read_exactly(fd_, next_offset_, input_.data(), wanted); !read.ok())
        return Failure{"Read error: " + read.error(), read.code()};
    // Moved on only after a successful read, so a failed one leaves the position where it was.
    next_offset_ += wanted;
    raw_left_ -= wanted;
    in_pos_ = 0;
    in_size_ = wanted;
    return {};
}

Failure EntryReader::over_declared_size() const {
    return {"the entry holds more than its declared " + std::to_string(declared_size_) + " bytes",
            ZipError::over_declared_size};
}

// Loops because a step may take input without giving output, for instance while a header is
// decoded. Once finished, further calls skip the loop and repeat the final checks.
Result<size_t> EntryReader::read(std::uint8_t* buffer, size_t size) {
    while (!finished_) {
        if (in_pos_ == in_size_ && raw_left_ > 0) KESTOVAR_CHECK(refill());
        const bool input_ends = raw_left_ == 0;
        // One byte of room past the declared size shows a lying entry without writing it.
        const std::uint64_t left = declared_size_ - produced_;
        // With 10 bytes declared and 8 produced, a buffer of 4096 gets room for 3: a third byte
        // proves the excess. As `left` is below `size` in that case, the extra byte still fits the
        // buffer.
        const size_t room = left < size ? static_cast<size_t>(left) + 1 : size;
        const auto stepped = decoder_->step(input_.data() + in_pos_, in_size_ - in_pos_, input_ends, buffer, room);
        if (!stepped.ok()) {
            if (stepped.code() == ZipError::over_declared_size) return over_declared_size();
            return stepped.failure();
        }
        const DecodeStep& step = stepped.value();
        in_pos_ += step.consumed;
        // Noted before the output is returned: the last bytes go out now, and the next call goes
        // straight to the final checks.
        finished_ = step.finished;
        if (step.produced > declared_size_ - produced_) return over_declared_size();
        if (step.produced > 0) {
            produced_ += step.produced;
            crc_ = libdeflate_crc32(crc_, buffer, step.produced);
            return step.produced;
        }
        if (finished_) break;
        // Nothing taken with no input left anywhere means a truncated stream. If the block is used
        // up but the file holds more of the entry, neither test applies and the loop refills.
        if (step.consumed == 0 && in_pos_ == in_size_ && input_ends) return corrupt("Premature end of file");
        // A decoder that neither takes input nor gives output would loop for ever.
        if (step.consumed == 0 && in_pos_ < in_size_) return corrupt(invalid_data);
    }
    // Only a shortfall can get here, as any excess was refused in the loop. Tested before the CRC,
    // which would not match either and would say less.
    if (produced_ != declared_size_) return corrupt("Premature end of file");
    if (crc_ != declared_crc_) return corrupt("CRC error");
    return size_t{0};
}

bool needs_large_decoder(const ArchiveEntry& entry) {
    return entry.method == method_lzma || entry.method == method_xz || entry.method == method_zstd;
}

Result<std::unique_ptr<EntryReader>> open_entry(int fd, const CentralDirectory& directory, const ArchiveEntry& entry) {
    // Comes before the method test, so that an encrypted entry with an unknown method is reported
    // as encrypted.
    if ((entry.flags & (flag_encrypted | flag_strong_encryption | flag_masked_headers)) != 0)
        return Failure{"it is encrypted", ZipError::encrypted};
    if (!is_readable_method(entry.method))
        return Failure{"its compression method " + std::to_string(entry.method) + " is not read",
                       ZipError::unknown_method};
    const auto damaged_header = [] { return corrupt("its local header is damaged"); };
    // One read for the local header and, as far as the directory's name and extra
    // lengths let us guess, the start of the data (all of it for a small entry).
    if (entry.local_header_offset > directory.file_size) return damaged_header();
    const std::uint64_t guess = local_header_size + entry.stored_name.size() + local_extra_guess +
                                std::min<std::uint64_t>(entry.compressed_size, input_block);
    // Never less than a full header, so that the field reads below stay inside `head`. The
    // subtraction cannot wrap, since the offset was tested above.
    std::vector<std::uint8_t> head(static_cast<size_t>(
        std::max<std::uint64_t>(local_header_size, std::min(guess, directory.file_size - entry.local_header_offset))));
    if (!kestovar::helpers::read_exactly(fd, entry.local_header_offset, head.data(), head.size()).ok())
        return damaged_header();
    // ZIP fields are little-endian: bytes 0x50 0x4B give 0x4B50. The 32-bit result lets two fields
    // be joined into the signature.
    const auto field16 = [&](size_t at) { return static_cast<std::uint32_t>(head[at] | (head[at + 1] << 8)); };
    if ((field16(0) | (field16(2) << 16)) != local_header_signature) return damaged_header();
    // Decoding with the directory's method what was stored with another gives garbage or nothing.
    if (field16(8) != entry.method) {
        return corrupt("its local header names compression method " + std::to_string(field16(8)) +
                       ", its directory record " + std::to_string(entry.method));
    }
    // The local header's own name and extra lengths count here, as they may differ from the
    // directory's. The data may therefore start past the end of `head`, which the EntryReader
    // constructor allows for.
    size_t data_in_head = local_header_size + field16(26) + field16(28);
    // Sizes and CRC come from the directory: a local header may hold zeros for them when a data
    // descriptor follows the data.
    EntryData data{.offset = entry.local_header_offset + data_in_head,
                   .compressed_size = entry.compressed_size,
                   .size = entry.size,
                   .crc = entry.crc};
    // Compared by subtraction, because adding a huge compressed size to the offset could wrap
    // around and pass.
    if (data.offset > directory.file_size || data.compressed_size > directory.file_size - data.offset)
        return damaged_header();

    std::unique_ptr<Decoder> decoder;
    switch (entry.method) {
        case method_stored:
            decoder = std::make_unique<StoredDecoder>();
            break;
        case method_deflate:
            decoder = std::make_unique<InflateDecoder>(entry.size);
            break;
        case method_bzip2:
            decoder = ready_or_null(std::make_unique<Bzip2Decoder>());
            break;
        case method_zstd:
            decoder = ready_or_null(std::make_unique<ZstdDecoder>());
            break;
        case method_xz:
            decoder = LzmaDecoder::xz();
            break;
        case method_lzma: {
            std::array<std::uint8_t, lzma_header_size> lzma_header{};
            // The size test comes first, so that taking the header off `compressed_size` below
            // cannot wrap. Bytes 2 and 3 are the property size, which has to be 5; the version
            // before them is not checked.
            if (data.compressed_size < lzma_header.size() ||
                !kestovar::helpers::read_exactly(fd, data.offset, lzma_header.data(), lzma_header.size()).ok() ||
                lzma_header[2] != 5 || lzma_header[3] != 0) {
                return corrupt("its LZMA header is damaged");
            }
            // All three move together, so that the file offset and the position in `head` still
            // name the same byte: the first one after the LZMA header.
            data.offset += lzma_header.size();
            data.compressed_size -= lzma_header.size();
            data_in_head += lzma_header.size();
            KESTOVAR_TRY(lzma, LzmaDecoder::lzma(lzma_header.data() + 4, entry.size));
            decoder = std::move(lzma);
            break;
        }
    }
    if (!decoder) return unreadable("its decoder cannot start");
    return std::make_unique<EntryReader>(fd, data, std::move(decoder), std::move(head), data_in_head);
}

}  // namespace kestovar::zip_utils
