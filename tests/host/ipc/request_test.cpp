/*
 * Checks that reply_or_rejection passes a returned Reply through, success or failure, and turns a
 * thrown exception into a failed Reply with the text of its what().
 */
#include "request.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using kestovar::ipc::Reply;
using kestovar::ipc::reply_or_rejection;

TEST(ReplyOrRejection, GivesTheReplyOrTurnsWhatWasThrownIntoTheRejection) {
    const Reply answered = reply_or_rejection([] { return Reply::success(42); });
    EXPECT_TRUE(answered.ok);
    EXPECT_EQ(answered.value, 42);

    const Reply refused = reply_or_rejection([] { return Reply::failure("no such file"); });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "no such file");

    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    const Reply thrown = reply_or_rejection([]() -> Reply { throw std::runtime_error("the list is not JSON"); });
    EXPECT_FALSE(thrown.ok);
    EXPECT_EQ(thrown.error, "the list is not JSON");

    const Reply out_of_memory = reply_or_rejection([]() -> Reply { throw std::bad_alloc(); });
    EXPECT_FALSE(out_of_memory.ok);
    EXPECT_EQ(out_of_memory.error, std::bad_alloc().what());
}

}  // namespace
