/*
 * Checks the text helpers: random identifiers, UTF-8 validation, repair and encoding, and the
 * detection and display of control characters. Most tests run a table of inputs given as raw
 * bytes, so that malformed sequences and invisible characters can be spelled out exactly.
 */
#include "text.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using namespace std::string_literals;
namespace helpers = kestovar::helpers;

TEST(RandomUuid, IsAVersionFourUuidAndDoesNotRepeat) {
    // The third group must begin with the version digit 4, and the fourth with 8, 9, a or b, which
    // are the hex digits whose top two bits are 10.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string uuid = helpers::random_uuid_v4();
        EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
        // insert reports false for a value already in the set, so a repeat among the 1000 fails
        // here.
        EXPECT_TRUE(seen.insert(uuid).second) << uuid;
    }
}

TEST(Utf8, ValidTextIsKeptAndEachStrayByteBecomesOneReplacement) {
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        bool valid;
        std::string repaired;
    };
    // A broken sequence is not folded into one mark: the four bytes F4 90 80 80 become four
    // replacements, twelve bytes in all. The s suffix keeps the text after a NUL. Some literals
    // are split because a hex escape would swallow a following letter such as A or e.
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"a\0b"s, false, "a" + replacement + "b"},  // no NUL in a text
        {"\xC3", false, replacement},               // cut short at the end
        {"\xE2\x82"
         "A",
         false, replacement + replacement + "A"},                          // cut short before a letter
        {"\xC0\xAF", false, replacement + replacement},                    // overlong
        {"\xED\xA0\x80", false, replacement + replacement + replacement},  // a surrogate
        {"\xF4\x90\x80\x80", false, replacement + replacement + replacement + replacement},  // above U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(helpers::is_valid_utf8(c.text), c.valid) << c.text;
        EXPECT_EQ(helpers::to_valid_utf8(c.text), c.repaired) << c.text;
    }
}

TEST(Utf8, CodePointsAreEncodedInOneToFourBytes) {
    std::string out;
    // Each call appends to what is there, so the four characters add up to 1 + 2 + 3 + 4 = 10
    // bytes.
    for (const char32_t code : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) helpers::append_utf8(out, code);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, ControlCharactersAndBidirectionalControlsAreFound) {
    struct Case {
        std::string text;
        bool found;
    };
    // The last byte alone separates U+202E, which is found, from U+202F, which is not. A lone lead
    // byte is malformed but is not a control character.
    const Case cases[] = {
        {"", false},
        {"textures/stone.png", false},
        {"caf\xC3\xA9 \xE2\x82\xAC", false},  // letters and a euro sign
        {"a\0b"s, true},
        {"line\nbreak", true},
        {"tab\there", true},
        {"esc\x1b[31m", true},
        {"bell\a", true},
        {"del\x7f", true},
        {"c1 \xC2\x85", true},  // U+0085, next line
        {"gnp.\xE2\x80\xAE"
         "exe",
         true},                   // U+202E, right-to-left override
        {"\xE2\x81\xA6x", true},  // U+2066, left-to-right isolate
        {"\xE2\x80\x8F", true},   // U+200F, right-to-left mark
        {"\xD8\x9C", true},       // U+061C, Arabic letter mark
        {"\xE2\x80\xAF", false},  // U+202F, a narrow space
        {"stray \xC3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(helpers::has_control_characters(c.text), c.found) << c.text;
}

TEST(PrintableName, WritesOutEachControlCharacterAndKeepsEverythingElse) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"textures/stone.png", "textures/stone.png"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // letters and an emoji pass
        {"a\0b"s, "a\\x00b"},
        {"line\nbreak\x7f", "line\\x0Abreak\\x7F"},
        {"c1 \xC2\x85", "c1 \\u{0085}"},
        {"gnp.\xE2\x80\xAE"
         "exe",
         "gnp.\\u{202E}exe"},
        {"\xD8\x9C", "\\u{061C}"},
        {"stray \xC3(", "stray \xC3("},  // bytes of no character pass as they are
        {"cut \xE2\x80", "cut \xE2\x80"},
        {"\x85\xC2", "\x85\xC2"},
    };
    for (const auto& c : cases) EXPECT_EQ(helpers::printable_name(c.name), c.shown) << c.name;
}
