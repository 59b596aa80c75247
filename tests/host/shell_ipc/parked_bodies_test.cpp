/*
 * Parks request bodies under a token until they are taken by it or grow stale. The time is passed
 * in by the caller, so no test has to wait. The byte bound covers all parked bodies together, so
 * bytes() must follow each park, take and drop.
 */
#include "parked_bodies.h"

#include <gtest/gtest.h>

namespace {

using kestovar::ipc::RequestBody;
using kestovar::shell::ParkedBodies;
using namespace std::chrono_literals;

RequestBody body(std::string bytes) { return RequestBody{{std::move(bytes)}}; }

const ParkedBodies::Clock::time_point start{};

// Asking for an unknown token leaves the parked body alone, and taking it keeps its pieces
// separate.
TEST(ParkedBodies, ABodyIsTakenOnceByItsToken) {
    ParkedBodies parked;
    ASSERT_TRUE(parked.park("t", RequestBody{{"a", "bc"}}, start));
    EXPECT_EQ(parked.bytes(), 3u);
    EXPECT_FALSE(parked.take("u"));
    const auto taken = parked.take("t");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->pieces, (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(parked.bytes(), 0u);
    EXPECT_FALSE(parked.take("t"));
}

TEST(ParkedBodies, BadTokensAndOverflowAreRefused) {
    ParkedBodies parked(ParkedBodies::Limits{.max_bytes = 10, .max_token_length = 8});
    EXPECT_FALSE(parked.park("", body("x"), start));
    EXPECT_FALSE(parked.park("much-too-long", body("x"), start));
    // With 8 of 10 bytes used, 3 more are refused and 2 more fit exactly. A refused second body
    // leaves the first under its token.
    ASSERT_TRUE(parked.park("t", body("12345678"), start));
    EXPECT_FALSE(parked.park("t", body("1"), start));    // a token is used once
    EXPECT_FALSE(parked.park("u", body("123"), start));  // over the bound of all parked bytes
    ASSERT_TRUE(parked.park("u", body("12"), start));
    EXPECT_EQ(parked.bytes(), 10u);
    EXPECT_EQ(parked.take("t")->joined(), "12345678");
    EXPECT_EQ(parked.take("u")->joined(), "12");
}

TEST(ParkedBodies, BodiesWhoseCommandNeverCameAreDroppedAfterTheTimeOut) {
    ParkedBodies parked(ParkedBodies::Limits{.time_out = 60s});
    ASSERT_TRUE(parked.park("abandoned", body("aaaa"), start));
    ASSERT_TRUE(parked.park("later", body("bb"), start + 30s));
    // A body is stale at exactly 60 s, not before. The result counts bytes, not bodies: 4 for the
    // first, then 2 for the one parked at 30 s and due at 90 s.
    EXPECT_EQ(parked.drop_stale(start + 59s), 0u);
    EXPECT_EQ(parked.drop_stale(start + 60s), 4u);
    EXPECT_EQ(parked.bytes(), 2u);
    EXPECT_FALSE(parked.take("abandoned"));
    EXPECT_EQ(parked.drop_stale(start + 90s), 2u);
    EXPECT_TRUE(parked.empty());
}

}  // namespace
