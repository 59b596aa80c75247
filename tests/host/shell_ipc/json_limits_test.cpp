/*
 * Checks the guards around JSON parsing: nested_deeper_than measures bracket depth on the raw
 * text, and parse_bounded refuses text that is too large, too deep or malformed, each with its own
 * code and message.
 */
#include "json_limits.h"

#include <gtest/gtest.h>

namespace {

using kestovar::json_limits::max_depth;
using kestovar::json_limits::nested_deeper_than;
using kestovar::json_limits::parse_bounded;

std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

// A depth equal to the bound passes, only a greater one is deeper. {"a":{"b":[1,{"c":2}]}} has
// four levels (object, object, array, object), so it passes at 4 and not at 3.
TEST(JsonLimits, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        std::size_t depth;
        bool deeper;
    };
    const std::vector<Case> cases = {
        {nested(3), 3, false},
        {nested(4), 3, true},
        {R"({"a":{"b":[1,{"c":2}]}})", 4, false},
        {R"({"a":{"b":[1,{"c":2}]}})", 3, true},
        {R"(["[[[[[[", "{{{{"])", 1, false},        // brackets inside strings
        {R"(["a\"[[[[", "\\", [[1]]])", 3, false},  // escaped quotes and backslashes end strings correctly
        {R"(["a\"[[[[", "\\", [[1]]])", 2, true},
        {"[][][][]", 1, false},          // siblings do not add up
        {"]]]]" + nested(2), 2, false},  // stray closers never go below zero
    };
    for (const Case& c : cases) EXPECT_EQ(nested_deeper_than(c.text, c.depth), c.deeper) << c.text << " at " << c.depth;
}

TEST(JsonLimits, OversizedDeepOrBrokenTextIsRefusedBeforeParsing) {
    using kestovar::json_limits::JsonError;
    // Valid and only one level deep, but 11 bytes over the limit: the string alone fills it, and
    // the braces, key and quotes come on top.
    const std::string big = "{\"path\":\"" + std::string(kestovar::json_limits::max_text_bytes, 'a') + "\"}";
    // The million levels take 2,000,000 bytes, below 4 MiB, so depth is what refuses them. Nested
    // bare braces are not valid JSON either; that they give too_deep shows depth is judged before
    // syntax.
    const std::tuple<std::string, std::string, JsonError> cases[] = {
        {nested(1'000'000), "nested deeper than 128 levels", JsonError::too_deep},
        {nested(max_depth + 1, '{', '}'), "nested deeper than 128 levels", JsonError::too_deep},
        {big, "larger than 4 MiB", JsonError::too_large},
        {"{\"a\":", "not valid JSON", JsonError::not_json},
    };
    for (const auto& [text, refusal, code] : cases) {
        const auto parsed = parse_bounded(text);
        ASSERT_FALSE(parsed.ok()) << refusal;
        EXPECT_EQ(parsed.error(), refusal);
        EXPECT_EQ(parsed.code(), code) << refusal;
    }

    const auto deepest = parse_bounded(nested(max_depth));
    ASSERT_TRUE(deepest.ok());
    // The brackets and braces in the path are part of a string and must reach the caller
    // unchanged.
    const auto args = parse_bounded(R"({"path":"/home/u/a [b] {c}.zip","options":{"recursive":true}})");
    EXPECT_EQ(args.value()["path"], "/home/u/a [b] {c}.zip");
}

}  // namespace
