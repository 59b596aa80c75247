/*
 * Checks what an Arguments reader makes of a command's JSON arguments. A reader is built from a
 * command name, the JSON and a null mode; a read then gives a result with either a value or an
 * error that has a text and a code. Most failures go through rejection_of, so one string
 * comparison covers the key, the command and the reason together. The later tests cover the
 * default null mode, the path check and the error codes.
 */
#include "arguments.h"

#include <gtest/gtest.h>

using kestovar::ipc::ArgumentError;
using kestovar::ipc::Arguments;
using nlohmann::json;

namespace {

// The rejection text of one read, or nothing when it succeeds.
template <typename Read>
std::optional<std::string> rejection_of(Read read) {
    // Needs only ok() and error(), so it works for results of different value types. A read that
    // wrongly succeeds gives nullopt, which never equals an expected text.
    const auto result = read();
    if (result.ok()) return std::nullopt;
    return result.error();
}

}  // namespace

TEST(Arguments, RejectionTextsNameTheKeyTheCommandAndTheReason) {
    struct Case {
        json arguments;
        std::string expected;
    };
    const std::string prefix = "invalid args `filePath` for command `decompress_zip_file`: ";
    // An array is treated like an object without the key, so arguments of the wrong shape give the
    // missing-key text and not a type error.
    const Case cases[] = {
        {json::object(), prefix + "command decompress_zip_file missing required key filePath"},
        {json::array(), prefix + "command decompress_zip_file missing required key filePath"},
        {{{"filePath", 5}}, prefix + "invalid type: integer `5`, expected a string"},
        {{{"filePath", -5}}, prefix + "invalid type: integer `-5`, expected a string"},
        {{{"filePath", 1.5}}, prefix + "invalid type: floating point `1.5`, expected a string"},
        {{{"filePath", nullptr}}, prefix + "invalid type: null, expected a string"},
        {{{"filePath", true}}, prefix + "invalid type: boolean `true`, expected a string"},
        {{{"filePath", json::array()}}, prefix + "invalid type: sequence, expected a string"},
        {{{"filePath", json::object()}}, prefix + "invalid type: map, expected a string"},
    };
    for (const auto& [arguments, expected] : cases) {
        // The null case depends on this mode: under the default one a null member is reported as a
        // missing key.
        const Arguments reader("decompress_zip_file", arguments, Arguments::Null::mistyped);
        EXPECT_EQ(rejection_of([&] { return reader.required<std::string>("filePath"); }), expected) << arguments.dump();
    }
}

TEST(Arguments, EachKindAcceptsItsJsonAndRejectsOthers) {
    const json arguments = {{"flag", false}, {"none", nullptr}, {"list", {"db", "x"}},
                            {"text", "t"},   {"count", 7},      {"big", 4294967296}};
    const Arguments reader("package_pack", arguments, Arguments::Null::mistyped);
    EXPECT_EQ(reader.required<bool>("flag").value(), false);
    // A null and an absent member both give an empty optional, even in the mode that makes a
    // required null an error.
    EXPECT_EQ(reader.optional<std::string>("none").value(), std::nullopt);
    EXPECT_EQ(reader.optional<std::string>("missing").value(), std::nullopt);
    EXPECT_EQ(reader.optional<std::string>("text").value(), "t");
    EXPECT_EQ(reader.optional<std::vector<std::string>>("list").value(), (std::vector<std::string>{"db", "x"}));
    EXPECT_EQ(reader.optional<std::vector<std::string>>("none").value(), std::nullopt);
    EXPECT_EQ(reader.required<int>("count").value(), 7);
    EXPECT_EQ(reader.required<unsigned>("count").value(), 7u);
    // 4294967296 is 2^32, one more than 32 unsigned bits can hold, so a read that narrowed the
    // number would give 0.
    EXPECT_EQ(reader.required<std::uint64_t>("big").value(), 4294967296u);
    EXPECT_EQ(reader.required<json>("list").value(), json({"db", "x"}));

    // The text of the failure of one read, or nothing.
    using Read = std::function<std::optional<std::string>(const Arguments&, const std::string&)>;
    struct Case {
        json arguments;
        Read read;
        std::string expected;
    };
    // Hides the result type of a read, so that reads of bool, int, strings and lists fit in one
    // table. The inner read is captured by copy because the parameter is gone by the time the
    // table is run.
    const auto rejection = [](auto read) -> Read {
        return [read](const Arguments& kinds, const std::string& key) {
            return rejection_of([&] { return read(kinds, key); });
        };
    };
    const auto boolean =
        rejection([](const Arguments& kinds, const std::string& key) { return kinds.required<bool>(key); });
    const auto texts = rejection(
        [](const Arguments& kinds, const std::string& key) { return kinds.optional<std::vector<std::string>>(key); });
    const auto text =
        rejection([](const Arguments& kinds, const std::string& key) { return kinds.optional<std::string>(key); });
    const auto integer =
        rejection([](const Arguments& kinds, const std::string& key) { return kinds.required<int>(key); });
    const auto natural =
        rejection([](const Arguments& kinds, const std::string& key) { return kinds.required<unsigned>(key); });
    // A wrong JSON type is an "invalid type", while a whole number that does not fit is an
    // "invalid value". The string "14" is not converted to a number. In a list the elements are
    // judged too: for {"db", 3} the text names the 3 and not the list.
    const Case cases[] = {
        {{{"deleteFile", "yes"}}, boolean, "invalid type: string \"yes\", expected a boolean"},
        {{{"deleteFile", nullptr}}, boolean, "invalid type: null, expected a boolean"},
        {{{"excludedFolders", "db"}}, texts, "invalid type: string \"db\", expected a sequence"},
        {{{"excludedFolders", {"db", 3}}}, texts, "invalid type: integer `3`, expected a string"},
        {{{"pathToReplace", 3}}, text, "invalid type: integer `3`, expected a string"},
        {{{"code", "14"}}, integer, "invalid type: string \"14\", expected an integer"},
        {{{"code", 1.5}}, integer, "invalid type: floating point `1.5`, expected an integer"},
        {{{"code", 4294967296}}, integer, "invalid value: integer `4294967296`, expected an integer of 32 bits"},
        {{{"mode", -1}}, natural, "invalid value: integer `-1`, expected a non-negative integer"},
        {{{"mode", 4294967296}},
         natural,
         "invalid value: integer `4294967296`, expected a non-negative integer of 32 bits"},
    };
    for (const auto& [arguments, read, expected] : cases) {
        const Arguments kinds("c", arguments, Arguments::Null::mistyped);
        // Each case has exactly one member, so the first key is the one under test.
        const std::string key = arguments.begin().key();
        EXPECT_EQ(read(kinds, key), "invalid args `" + key + "` for command `c`: " + expected) << arguments.dump();
    }
}

TEST(Arguments, PluginsReadANullMemberAsLeftOut) {
    const json arguments = {{"path", nullptr}};
    // With no third argument the default null mode applies: find gives nullptr for a null member,
    // and a required read calls the key missing.
    const Arguments reader("exists", arguments);
    EXPECT_EQ(reader.find("path"), nullptr);
    EXPECT_EQ(reader.optional<std::string>("path").value(), std::nullopt);
    EXPECT_EQ(rejection_of([&] { return reader.required<std::string>("path"); }),
              "invalid args `path` for command `exists`: command exists missing required key path");
}

TEST(Arguments, APathTheCheckRefusesIsARejection) {
    const json arguments = {{"path", "/outside/a"}, {"inside", "/inside/a"}};
    const Arguments reader("open_something", arguments, Arguments::Null::mistyped);
    // With position 0, rfind can match only at the start, so this is a prefix test: "/x/inside/a"
    // would be refused.
    const auto inside = [](const std::string& path) { return path.rfind("/inside/", 0) == 0; };
    EXPECT_EQ(reader.path("inside", inside).value(), "/inside/a");
    EXPECT_EQ(rejection_of([&] { return reader.path("path", inside); }),
              "invalid args `path` for command `open_something`: forbidden path: /outside/a");
    // An empty check refuses the path as well, even one that the prefix test above has accepted.
    EXPECT_EQ(rejection_of([&] { return reader.path("inside", {}); }),
              "invalid args `inside` for command `open_something`: forbidden path: /inside/a");
}

TEST(Arguments, EachRejectionCarriesItsReason) {
    const json arguments = {{"text", 5}, {"count", -1}, {"wide", 4294967296}, {"path", "/outside/a"}};
    const Arguments reader("c", arguments, Arguments::Null::mistyped);
    const auto inside = [](const std::string& path) { return path.rfind("/inside/", 0) == 0; };
    struct Case {
        std::error_code code;
        ArgumentError expected;
    };
    // The -1 read as an unsigned number and 2^32 read as int are whole numbers, so both count as
    // out of range and not as mistyped.
    const Case cases[] = {
        {reader.required<std::string>("missing").code(), ArgumentError::missing},
        {reader.required<std::string>("text").code(), ArgumentError::mistyped},
        {reader.optional<std::vector<std::string>>("text").code(), ArgumentError::mistyped},
        {reader.required<std::uint64_t>("count").code(), ArgumentError::out_of_range},
        {reader.required<int>("wide").code(), ArgumentError::out_of_range},
        {reader.path("path", inside).code(), ArgumentError::forbidden_path},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].code, cases[i].expected) << "case " << i;
        // name() returns a C string; wrapping one side in std::string compares the text and not
        // the addresses.
        EXPECT_EQ(cases[i].code.category().name(), std::string("ipc arguments")) << "case " << i;
    }
}
