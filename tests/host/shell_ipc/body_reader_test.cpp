/*
 * Feeds GLib input streams to read_body_pieces and checks the pieces, the limit and the errors
 * that come back. Streams made by read() hold their bytes in up to three blocks, whose borders
 * need not match those of the pieces. The reader does not take over the stream: the caller drops
 * its own reference afterwards.
 */
#include "body_reader.h"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <fcntl.h>

namespace {

using kestovar::Result;
using kestovar::ipc::RequestBody;
using kestovar::shell::BodyReadError;
using kestovar::shell::read_body_pieces;

// Byte i is i * 7 plus the number of its 4096-byte block, cut to eight bits: byte 0 is 0 and byte
// 4096 is 1, so neighbouring blocks differ.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + (i >> 12));
    return bytes;
}

// A stream over `bytes`; `split` gives it in several added blocks, as a request body of several parts would be.
GInputStream* stream_of(const std::string& bytes, std::size_t split = 1) {
    GInputStream* stream = g_memory_input_stream_new();
    // Rounds up so that no rest is left over: 10 bytes in 3 blocks give steps of 4, 4 and 2. An
    // empty body gives step 0, but then the loop never runs.
    const std::size_t step = (bytes.size() + split - 1) / std::max<std::size_t>(split, 1);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        const std::string part = bytes.substr(at, step);
        // The stream gets its own copy and frees it with g_free, since `part` is gone after this
        // turn of the loop.
        g_memory_input_stream_add_data(G_MEMORY_INPUT_STREAM(stream), g_memdup2(part.data(), part.size()),
                                       static_cast<gssize>(part.size()), g_free);
    }
    return stream;
}

Result<RequestBody> read(const std::string& bytes, std::size_t limit) {
    GInputStream* stream = stream_of(bytes, 3);
    auto body = read_body_pieces(stream, limit);
    g_object_unref(stream);
    return body;
}

TEST(BodyReader, TheWholeBodyArrivesInPiecesNeverJoined) {
    const std::string bytes = pattern((3 << 20) + 17);
    const auto body = read(bytes, 10 << 20);
    ASSERT_TRUE(body.ok());
    const auto& pieces = body.value().pieces;
    // Three full pieces of 1 MiB and one of 17 bytes.
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(body.value().joined() == bytes);
    // Exactly one piece long: no empty piece after it.
    EXPECT_EQ(read(pattern(1 << 20), 10 << 20).value().pieces.size(), 1u);
}

TEST(BodyReader, EmptyAndMissingBodiesAreEmpty) {
    EXPECT_TRUE(read("", 10).value().pieces.empty());
    EXPECT_TRUE(read_body_pieces(nullptr, 10).value().pieces.empty());
}

// The limit itself is still allowed; one byte more is refused.
TEST(BodyReader, MoreThanTheLimitIsRefused) {
    const std::string bytes = pattern(2 << 20);
    EXPECT_EQ(read(bytes, bytes.size() - 1).code(), BodyReadError::too_large);
    EXPECT_EQ(read("abc", 2).code(), BodyReadError::too_large);
    EXPECT_TRUE(read(bytes, bytes.size()).ok());
}

TEST(BodyReader, AStreamThatFailsGivesNoBody) {
    // Reading this process's memory at address 0 fails with an I/O error.
    const int fd = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // TRUE hands the descriptor to the stream, which closes it.
    GInputStream* stream = g_unix_input_stream_new(fd, TRUE);
    EXPECT_EQ(read_body_pieces(stream, 100).code(), BodyReadError::unreadable);
    g_object_unref(stream);
}

}  // namespace
