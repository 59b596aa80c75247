/*
 * Reads a request body into pieces of at most 1 MiB, so a large body never needs one contiguous
 * buffer. No stream means an empty body.
 */
#include "body_reader.h"

namespace kestovar::shell {

Result<ipc::RequestBody> read_body_pieces(GInputStream* stream, std::size_t limit) {
    ipc::RequestBody body;
    if (stream == nullptr) return body;
    constexpr std::size_t piece_size = std::size_t{1} << 20;
    std::size_t total = 0;
    for (;;) {
        std::string piece(piece_size, '\0');
        std::size_t used = 0;
        // One read may return less than asked, so the piece is filled until it is full or the
        // stream ends.
        while (used < piece.size()) {
            GError* error = nullptr;
            const gssize count = g_input_stream_read(stream, piece.data() + used, piece.size() - used, nullptr, &error);
            if (count < 0) {
                Failure failure{
                    std::string("the body broke off: ") + (error != nullptr ? error->message : "unknown error"),
                    BodyReadError::unreadable};
                g_clear_error(&error);
                return failure;
            }
            if (count == 0) break;
            used += static_cast<std::size_t>(count);
        }
        total += used;
        // A body of exactly `limit` bytes passes.
        if (total > limit)
            return Failure{"the body is larger than " + std::to_string(limit) + " bytes", BodyReadError::too_large};
        piece.resize(used);
        // A short piece marks the end: 2.5 MiB gives three pieces, while 2 MiB gives two and an
        // empty third that is not stored.
        const bool ended = used < piece_size;
        if (used > 0) body.pieces.push_back(std::move(piece));
        if (ended) return body;
    }
}

}  // namespace kestovar::shell
