/*
 * Checks how CommandArguments reads typed values from a JSON object and words its refusals. A test
 * builds a reader from a command name and an object, asks for keys by kind, then compares
 * rejection() with the whole expected text, so even a change of punctuation fails.
 */
#include "command_args.h"

#include <gtest/gtest.h>

using kestovar::commands::CommandArguments;
using nlohmann::json;

TEST(CommandArguments, RejectionTextsNameTheKeyTheCommandAndTheReason) {
    struct Case {
        json arguments;
        std::string expected;
    };
    const std::string prefix = "invalid args `filePath` for command `decompress_zip_file`: ";
    // A braced list of pairs that start with a string becomes a JSON object, so {{"filePath", 5}}
    // means {"filePath": 5}.
    const Case cases[] = {
        {json::object(), prefix + "command decompress_zip_file missing required key filePath"},
        {{{"filePath", 5}}, prefix + "invalid type: integer `5`, expected a string"},
        {{{"filePath", -5}}, prefix + "invalid type: integer `-5`, expected a string"},
        {{{"filePath", 1.5}}, prefix + "invalid type: floating point `1.5`, expected a string"},
        {{{"filePath", nullptr}}, prefix + "invalid type: null, expected a string"},
        {{{"filePath", true}}, prefix + "invalid type: boolean `true`, expected a string"},
        {{{"filePath", json::array()}}, prefix + "invalid type: sequence, expected a string"},
        {{{"filePath", json::object()}}, prefix + "invalid type: map, expected a string"},
    };
    for (const auto& [arguments, expected] : cases) {
        CommandArguments reader("decompress_zip_file", arguments);
        EXPECT_FALSE(reader.text("filePath"));
        // The arguments are printed on a mismatch, since the loop would not otherwise show which
        // case failed.
        EXPECT_EQ(reader.rejection(), expected) << arguments.dump();
    }
}

TEST(CommandArguments, EachKindAcceptsItsJsonAndRejectsOthers) {
    CommandArguments reader("package_pack", {{"flag", false},
                                             {"none", nullptr},
                                             {"list", {"db", "x"}},
                                             {"text", "t"},
                                             {"extra", 1}});
    EXPECT_EQ(reader.boolean("flag"), false);
    using NoText = std::optional<std::optional<std::string>>;
    using NoList = std::optional<std::optional<std::vector<std::string>>>;
    // The outer optional tells accepted from refused, the inner one a value from none. NoText here
    // is an accepted null, which differs from an empty outer optional.
    EXPECT_EQ(reader.optional_text("none"), NoText{std::optional<std::string>{}});
    // For an optional kind a missing key counts as null, whereas text() refuses it.
    EXPECT_EQ(reader.optional_text("missing"), NoText{std::optional<std::string>{}});
    EXPECT_EQ(reader.optional_text("text"), std::optional<std::string>{"t"});
    EXPECT_EQ(reader.optional_texts("list"), (std::optional<std::vector<std::string>>{{"db", "x"}}));
    EXPECT_EQ(reader.optional_texts("none"), NoList{std::optional<std::vector<std::string>>{}});
    // The key "extra" was not read, so this also shows that unread keys are no failure.
    EXPECT_FALSE(reader.rejection());

    struct Case {
        json arguments;
        std::string expected;
    };
    // In {"db", 3} the first element is fine and the second is refused; the message gives the
    // element's type but the list's key.
    const Case cases[] = {
        {{{"deleteFile", "yes"}}, "invalid type: string \"yes\", expected a boolean"},
        {{{"deleteFile", nullptr}}, "invalid type: null, expected a boolean"},
        {{{"excludedFolders", "db"}}, "invalid type: string \"db\", expected a sequence"},
        {{{"excludedFolders", {"db", 3}}}, "invalid type: integer `3`, expected a string"},
        {{{"pathToReplace", 3}}, "invalid type: integer `3`, expected a string"},
    };
    for (const auto& [arguments, expected] : cases) {
        CommandArguments kinds("c", arguments);
        // A case has exactly one key, which also selects the reader to call.
        const std::string key = arguments.begin().key();
        if (key == "deleteFile") kinds.boolean(key);
        if (key == "excludedFolders") kinds.optional_texts(key);
        if (key == "pathToReplace") kinds.optional_text(key);
        EXPECT_EQ(kinds.rejection(), "invalid args `" + key + "` for command `c`: " + expected);
    }
}

TEST(CommandArguments, TheFirstFailingKeyInReadingOrderIsReported) {
    CommandArguments reader("decompress_zip_file", {{"deleteFile", true}});
    // Both text keys are missing, yet the message must stay with the first one read.
    reader.text("filePath");
    reader.text("fileTargetPath");
    // A successful read after a failure must not clear the rejection.
    reader.boolean("deleteFile");
    EXPECT_EQ(reader.rejection(),
              "invalid args `filePath` for command `decompress_zip_file`: command decompress_zip_file missing "
              "required key filePath");
}
