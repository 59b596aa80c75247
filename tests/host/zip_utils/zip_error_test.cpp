/*
 * Checks that the error values from 1 up to names_not_portable convert to codes with distinct
 * messages, and that a number without a message falls back to a text built from the category name
 * and the number.
 */
#include "zip_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using kestovar::zip_utils::ZipError;

TEST(ZipErrorCodes, EachReasonIsNamedByItsMessage) {
    std::set<std::string> messages;
    const int last = static_cast<int>(ZipError::names_not_portable);
    for (int value = 1; value <= last; ++value) {
        const std::error_code code = static_cast<ZipError>(value);
        // The fallback text contains "reason", so finding that word means the value has no message
        // of its own.
        EXPECT_EQ(code.message().find("reason"), std::string::npos) << value << ": " << code.message();
        messages.insert(code.message());
    }
    // The set drops duplicates, so a shared message would make it smaller than the range.
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(last));
    EXPECT_EQ(std::error_code(ZipError::ended_early).message(), "the archive ended early");
    EXPECT_EQ(std::error_code(ZipError::not_an_archive).message(), "it is not a ZIP archive");
    EXPECT_STREQ(std::error_code(ZipError::encrypted).category().name(), "zip_utils");
}

TEST(ZipErrorCodes, AValueNoReasonHasStillSaysItsModule) {
    EXPECT_EQ(std::error_code(999, std::error_code(ZipError::encrypted).category()).message(), "zip_utils reason 999");
}
