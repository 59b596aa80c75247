/*
 * Gathers transfers that arrive in numbered pieces, each parked with its token, its index from 0,
 * the count of pieces and the time. take() gives a body only when all indexes are there, and it
 * ends the transfer either way. Every piece must name the same count, and a new one restarts the
 * idle time.
 */
#include "parked_bodies.h"

#include <gtest/gtest.h>

namespace {

using kestovar::shell::ParkedBodies;
using kestovar::shell::RequestBody;
using namespace std::chrono_literals;

RequestBody piece(std::string bytes) { return RequestBody{{std::move(bytes)}}; }

const ParkedBodies::Clock::time_point start{};

// The pieces come as 2, 0, 1 and are put in order by index. Piece 1 holds two strings that stay
// apart, so three parked pieces give four.
TEST(ParkedBodies, AWholeTransferIsTakenInOrderOnce) {
    ParkedBodies parked;
    ASSERT_TRUE(parked.park("t", 2, 3, piece("cc"), start));
    ASSERT_TRUE(parked.park("t", 0, 3, piece("a"), start));
    ASSERT_TRUE(parked.park("t", 1, 3, RequestBody{{"b", "b"}}, start));
    EXPECT_EQ(parked.bytes(), 5u);
    const auto body = parked.take("t");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->pieces, (std::vector<std::string>{"a", "b", "b", "cc"}));
    EXPECT_EQ(parked.bytes(), 0u);
    EXPECT_FALSE(parked.take("t"));
}

TEST(ParkedBodies, AnIncompleteTransferGivesNothingAndIsGone) {
    ParkedBodies parked;
    ASSERT_TRUE(parked.park("t", 0, 2, piece("a"), start));
    // The second copy replaces the first, so the bytes are 5 and not 6, and index 1 is still
    // missing.
    ASSERT_TRUE(parked.park("t", 0, 2, piece("again"), start));  // a piece sent twice counts once
    EXPECT_EQ(parked.bytes(), 5u);
    EXPECT_FALSE(parked.take("t"));
    EXPECT_TRUE(parked.empty());
    EXPECT_EQ(parked.bytes(), 0u);
}

TEST(ParkedBodies, BadNumbersAndOverflowAreRefusedAndDropTheTransfer) {
    ParkedBodies parked(ParkedBodies::Limits{.max_bytes = 10, .max_pieces = 4, .max_id_length = 8});
    // Index 3 of 3 is out of range, a count of 0 has no valid index, and a count of 5 exceeds
    // max_pieces.
    EXPECT_FALSE(parked.park("t", 3, 3, piece("x"), start));
    EXPECT_FALSE(parked.park("t", 0, 0, piece("x"), start));
    EXPECT_FALSE(parked.park("t", 0, 5, piece("x"), start));
    EXPECT_FALSE(parked.park("", 0, 1, piece("x"), start));
    EXPECT_FALSE(parked.park("much-too-long", 0, 1, piece("x"), start));
    ASSERT_TRUE(parked.park("t", 0, 2, piece("12345678"), start));
    EXPECT_EQ(parked.room(), 2u);
    EXPECT_FALSE(parked.park("u", 0, 1, piece("123"), start));  // over the bound of all parked bytes
    ASSERT_TRUE(parked.park("u", 0, 1, piece("12"), start));
    // Dropping the transfer frees its 8 bytes and leaves the 2 of "u".
    EXPECT_FALSE(parked.park("t", 1, 3, piece(""), start));      // the count changed: the transfer is dropped
    EXPECT_EQ(parked.bytes(), 2u);
    EXPECT_FALSE(parked.take("t"));
    EXPECT_TRUE(parked.take("u"));
}

TEST(ParkedBodies, TransfersIdleForTheTimeOutAreDropped) {
    ParkedBodies parked(ParkedBodies::Limits{.idle_time_out = 60s});
    ASSERT_TRUE(parked.park("abandoned", 0, 2, piece("aaaa"), start));
    ASSERT_TRUE(parked.park("busy", 0, 2, piece("bb"), start));
    ASSERT_TRUE(parked.park("busy", 1, 2, piece("b"), start + 50s));
    // "busy" got a piece at 50 s and so lasts until 110 s, while "abandoned" reaches its 60 s and
    // gives back 4 bytes. The 3 bytes left are both pieces of "busy".
    EXPECT_EQ(parked.drop_idle(start + 59s), 0u);
    EXPECT_EQ(parked.drop_idle(start + 60s), 4u);
    EXPECT_EQ(parked.bytes(), 3u);
    EXPECT_FALSE(parked.take("abandoned"));
    ASSERT_TRUE(parked.take("busy"));
    EXPECT_EQ(parked.drop_idle(start + 1000s), 0u);
    EXPECT_TRUE(parked.empty());
}

}  // namespace
