#include "entry_reader.h"

#include <libdeflate.h>
#include <lzma.h>
#include <zstd.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace app::zip_utils {
namespace {

// Method ids of the ZIP application note that libzip 1.7 leaves to us.
constexpr zip_int32_t METHOD_LZMA = 14;
constexpr zip_int32_t METHOD_ZSTD = 93;
constexpr zip_int32_t METHOD_XZ = 95;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

class LibzipReader final : public EntryReader {
public:
    explicit LibzipReader(ZipFile file) : file_(std::move(file)) {}

    std::optional<size_t> read(std::uint8_t* buffer, size_t size, std::string& error) override {
        const zip_int64_t got = zip_fread(file_.get(), buffer, size);
        if (got < 0) {
            error = zip_error_strerror(zip_file_get_error(file_.get()));
            return std::nullopt;
        }
        return static_cast<size_t>(got);
    }

private:
    ZipFile file_;
};

// One streaming decoder step: consumes input, produces output.
class Decoder {
public:
    virtual ~Decoder() = default;
    struct Step {
        size_t consumed = 0;
        size_t produced = 0;
        bool finished = false;
    };
    virtual std::optional<Step> step(const std::uint8_t* in, size_t in_size, std::uint8_t* out, size_t out_size,
                                     std::string& error) = 0;
};

class LzmaDecoder final : public Decoder {
public:
    static std::unique_ptr<LzmaDecoder> xz() {
        auto decoder = std::unique_ptr<LzmaDecoder>(new LzmaDecoder);
        if (lzma_stream_decoder(&decoder->stream_, UINT64_MAX, 0) != LZMA_OK) return nullptr;
        return decoder;
    }
    // `props` are the 5 property bytes of the ZIP LZMA header. libzip does not show the
    // flag that says whether an end marker follows, so the decoder accepts both forms.
    static std::unique_ptr<LzmaDecoder> lzma(const std::uint8_t* props, zip_uint64_t size) {
        auto decoder = std::unique_ptr<LzmaDecoder>(new LzmaDecoder);
        lzma_options_lzma options{};
        lzma_filter filter{.id = LZMA_FILTER_LZMA1EXT, .options = &options};
        if (lzma_properties_decode(&filter, nullptr, props, 5) != LZMA_OK) return nullptr;
        // The raw decoder must own its options; copy them out of the allocation.
        decoder->options_ = *static_cast<lzma_options_lzma*>(filter.options);
        free(filter.options);
        decoder->options_.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        decoder->options_.ext_size_low = static_cast<uint32_t>(size);
        decoder->options_.ext_size_high = static_cast<uint32_t>(size >> 32);
        const std::array<lzma_filter, 2> chain = {
            lzma_filter{.id = LZMA_FILTER_LZMA1EXT, .options = &decoder->options_},
            lzma_filter{.id = LZMA_VLI_UNKNOWN, .options = nullptr}};
        if (lzma_raw_decoder(&decoder->stream_, chain.data()) != LZMA_OK) return nullptr;
        return decoder;
    }
    ~LzmaDecoder() override { lzma_end(&stream_); }

    std::optional<Step> step(const std::uint8_t* in, size_t in_size, std::uint8_t* out, size_t out_size,
                             std::string& error) override {
        stream_.next_in = in;
        stream_.avail_in = in_size;
        stream_.next_out = out;
        stream_.avail_out = out_size;
        const lzma_ret result = lzma_code(&stream_, in_size == 0 ? LZMA_FINISH : LZMA_RUN);
        if (result != LZMA_OK && result != LZMA_STREAM_END) {
            error = "Compressed data invalid";
            return std::nullopt;
        }
        return Step{in_size - stream_.avail_in, out_size - stream_.avail_out, result == LZMA_STREAM_END};
    }

private:
    LzmaDecoder() = default;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_options_lzma options_{};
};

class ZstdDecoder final : public Decoder {
public:
    ZstdDecoder() : stream_(ZSTD_createDStream()) {}
    ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

    std::optional<Step> step(const std::uint8_t* in, size_t in_size, std::uint8_t* out, size_t out_size,
                             std::string& error) override {
        ZSTD_inBuffer input{in, in_size, 0};
        ZSTD_outBuffer output{out, out_size, 0};
        const size_t result = ZSTD_decompressStream(stream_, &output, &input);
        if (ZSTD_isError(result)) {
            error = ZSTD_getErrorName(result);
            return std::nullopt;
        }
        return Step{input.pos, output.pos, result == 0};
    }

private:
    ZSTD_DStream* stream_;
};

// Reads the raw entry data and decodes it; checks the stored size and CRC-32 at the end.
class DecodingReader final : public EntryReader {
public:
    DecodingReader(ZipFile file, std::unique_ptr<Decoder> decoder, zip_uint64_t size, std::uint32_t crc)
        : file_(std::move(file)), decoder_(std::move(decoder)), expected_size_(size), expected_crc_(crc) {}

    std::optional<size_t> read(std::uint8_t* buffer, size_t size, std::string& error) override {
        while (!finished_) {
            if (in_pos_ == in_size_ && !raw_ended_) {
                const zip_int64_t got = zip_fread(file_.get(), input_.data(), input_.size());
                if (got < 0) {
                    error = zip_error_strerror(zip_file_get_error(file_.get()));
                    return std::nullopt;
                }
                in_pos_ = 0;
                in_size_ = static_cast<size_t>(got);
                raw_ended_ = got == 0;
            }
            const auto step = decoder_->step(input_.data() + in_pos_, in_size_ - in_pos_, buffer, size, error);
            if (!step) return std::nullopt;
            in_pos_ += step->consumed;
            finished_ = step->finished;
            if (step->produced > 0) return account(buffer, step->produced, error);
            if (raw_ended_ && in_pos_ == in_size_ && !finished_) {
                error = "Premature end of file";
                return std::nullopt;
            }
        }
        if (produced_ != expected_size_ || crc_ != expected_crc_) {
            error = "CRC error";
            return std::nullopt;
        }
        return 0;
    }

private:
    std::optional<size_t> account(const std::uint8_t* data, size_t size, std::string& error) {
        produced_ += size;
        crc_ = libdeflate_crc32(crc_, data, size);
        if (produced_ > expected_size_) {
            error = "CRC error";
            return std::nullopt;
        }
        return size;
    }

    ZipFile file_;
    std::unique_ptr<Decoder> decoder_;
    zip_uint64_t expected_size_;
    std::uint32_t expected_crc_;
    std::vector<std::uint8_t> input_ = std::vector<std::uint8_t>(1 << 16);
    size_t in_pos_ = 0;
    size_t in_size_ = 0;
    bool raw_ended_ = false;
    bool finished_ = false;
    zip_uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
};

std::unique_ptr<Decoder> lzma_decoder_for(zip_file_t* raw, const zip_stat_t& stat) {
    // ZIP's LZMA header: version (2 bytes), property size (2 bytes), properties.
    std::array<std::uint8_t, 9> header{};
    if (zip_fread(raw, header.data(), header.size()) != static_cast<zip_int64_t>(header.size())) return nullptr;
    if (header[2] != 5 || header[3] != 0) return nullptr;
    return LzmaDecoder::lzma(header.data() + 4, stat.size);
}

}  // namespace

std::unique_ptr<EntryReader> open_entry(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) return nullptr;
    const bool own_method = (stat.valid & ZIP_STAT_COMP_METHOD) &&
                            (stat.comp_method == METHOD_LZMA || stat.comp_method == METHOD_XZ ||
                             stat.comp_method == METHOD_ZSTD);
    if (!own_method) {
        ZipFile file(zip_fopen_index(archive, index, 0));
        if (!file) return nullptr;
        return std::make_unique<LibzipReader>(std::move(file));
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) return nullptr;
    ZipFile raw(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED));
    if (!raw) return nullptr;
    std::unique_ptr<Decoder> decoder;
    if (stat.comp_method == METHOD_LZMA) {
        decoder = lzma_decoder_for(raw.get(), stat);
    } else if (stat.comp_method == METHOD_XZ) {
        decoder = LzmaDecoder::xz();
    } else {
        decoder = std::make_unique<ZstdDecoder>();
    }
    if (!decoder) return nullptr;
    return std::make_unique<DecodingReader>(std::move(raw), std::move(decoder), stat.size, stat.crc);
}

}  // namespace app::zip_utils
