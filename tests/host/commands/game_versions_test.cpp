/*
 * Checks the game-versions fetch in three layers: the JSON reader alone, the charset decoding
 * alone, and the whole request against a local HTTP server. The first two run tables of inputs and
 * compare exact results and error texts. The request tests start a server with one fixed answer,
 * take its URL, and set up a LogCapture before the call whose log lines they compare. A failed
 * request tells which stage broke, fetch, read or parse, by a code and a message prefix. The inner
 * text follows that prefix, so errors from the table tests turn up again in the request tests.
 */
#include "game_versions.h"

#include <gtest/gtest.h>
#include "log_capture.h"

#include <sstream>

#include "body_text.h"
#include "local_http_server.h"
#include "versions_document.h"

using namespace kestovar::commands;

// The reader keeps the version list as it came, order and duplicates included, and passes over
// members it does not use, whatever their JSON type. Member order inside "windows" is free, and
// white space around the document is accepted.
TEST(VersionsDocument, AnswersTheWindowsMemberAsGiven) {
    struct Case {
        std::string text;
        std::string stable;
        std::vector<std::string> versions;
    };
    const Case cases[] = {
        {R"({"windows":{"stable":"1.21.0","versions":["1.22.0","1.21.0","1.21.0"]},"linux":{"stable":"x"}})",
         "1.21.0",
         {"1.22.0", "1.21.0", "1.21.0"}},
        {R"( {"windows":{"versions":[],"stable":"1.0","extra":{"a":[1,2.5e3,null,true,"\u00e9"]}}} )", "1.0", {}},
        {R"([["1.0",["a"]]])", "1.0", {"a"}},
        {"{\"windows\":{\"stable\":\"esc\\\"aped\\u00e9\",\"versions\":[]}}", "esc\"aped\xC3\xA9", {}},
    };
    for (const auto& [text, stable, versions] : cases) {
        const auto parsed = parse_versions_document(text);
        // Has to be an ASSERT, because the lines below read the value, which exists only after a
        // successful parse.
        ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error();
        EXPECT_EQ(parsed.value().stable, stable);
        EXPECT_EQ(parsed.value().versions, versions);
    }
}

// Messages are compared whole, so wording, line and column are all part of the contract. An
// unwanted change in the order of the checks shows up here as a different text or place.
TEST(VersionsDocument, FailuresCarryTheReadersTextAndPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Columns count from 1 and point at the last character read when the error was noticed. In the
    // first case the second "windows" key fills columns 41 to 49, so the duplicate is reported at
    // 49, its closing quote. A missing field is noticed at the closing brace, column 13 for
    // {"windows":{}}. Empty input has read nothing and gives column 0. The "other" case shows that
    // a skipped member must still be well-formed JSON.
    const Case cases[] = {
        {R"({"windows":{"stable":"1","versions":[]},"windows":{}})", "duplicate field `windows` at line 1 column 49"},
        {R"({"windows":{"stable":"1","versions":["a",5]}})",
         "invalid type: integer `5`, expected a string at line 1 column 42"},
        {"\xEF\xBB\xBF{\"windows\":{\"stable\":\"1\",\"versions\":[]}}", "expected value at line 1 column 1"},
        {"Not Found", "expected value at line 1 column 1"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"windows":{}})", "missing field `stable` at line 1 column 13"},
        {R"({"windows":{"stable":"1"}})", "missing field `versions` at line 1 column 25"},
        {R"({})", "missing field `windows` at line 1 column 2"},
        {R"({"windows":{"stable":"1","versions":[]}} x)", "trailing characters at line 1 column 42"},
        {R"([])", "invalid length 0, expected struct BedrockVersionsFile with 1 element at line 1 column 2"},
        {R"([["1"]])", "invalid length 1, expected struct BedrockWindowsVersions with 2 elements at line 1 column 6"},
        {R"([["1",[]],1])", "trailing characters at line 1 column 11"},
        {R"({"windows":5})", "invalid type: integer `5`, expected struct BedrockWindowsVersions at line 1 column 12"},
        {R"("x")", "invalid type: string \"x\", expected struct BedrockVersionsFile at line 1 column 3"},
        {R"({"windows":{"stable":"1","versions":"1"}})",
         "invalid type: string \"1\", expected a sequence at line 1 column 39"},
        {R"({"windows":{"stable":"1","versions":[]},"other":[1,}})", "expected value at line 1 column 52"},
        {"{\n  \"windows\": 5\n}",
         "invalid type: integer `5`, expected struct BedrockWindowsVersions at line 2 column 14"},
        {R"({"windows":{"stable":"1","versions":[],}})", "trailing comma at line 1 column 40"},
        {R"({"windows":{"stable":"1" "versions":[]}})", "expected `,` or `}` at line 1 column 26"},
    };
    for (const auto& [text, error] : cases) {
        const auto parsed = parse_versions_document(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error(), error) << text;
    }
}

// Without a charset in the content type, or without a content type at all, the body is taken as
// UTF-8. A body that does not fit its charset is an error; bad bytes are not replaced.
TEST(BodyText, TheContentTypeCharsetDecidesTheDecoding) {
    struct Case {
        std::string body;
        std::optional<std::string> content_type;
        std::optional<std::string> text;
        std::string error;
    };
    // Bodies with zero bytes need an explicit length, since a plain literal would end at the first
    // zero. A UTF-8 byte order mark stays in the text, and the JSON reader then rejects it at
    // column 1. An unknown charset is named in the error as the header gave it, while "utf-16" is
    // reported as UTF-16LE, the decoder chosen for it; "abc" fails there because three bytes leave
    // half a code unit over.
    const Case cases[] = {
        {"caf\xC3\xA9", std::nullopt, "caf\xC3\xA9", ""},
        {"caf\xC3\xA9", "application/json", "caf\xC3\xA9", ""},
        {"caf\xE9", "text/plain; charset=ISO-8859-1", "caf\xC3\xA9", ""},
        {"\x80", "text/plain;charset=\"windows-1252\"", "\xE2\x82\xAC", ""},
        {std::string("a\0\xE9\0", 4), "application/json; charset=utf-16le", "a\xC3\xA9", ""},
        {std::string("\0a", 2), "application/json; charset=UTF-16BE", "a", ""},
        {"\xEF\xBB\xBF{}", "application/json; charset=utf-8", "\xEF\xBB\xBF{}", ""},
        {"caf\xE9", "application/json", std::nullopt, "could not decode body as UTF-8"},
        {"x", "application/json; charset=klingon", std::nullopt, "could not decode body as klingon"},
        {"abc", "application/json; charset=utf-16", std::nullopt, "could not decode body as UTF-16LE"},
    };
    for (const auto& [body, content_type, text, error] : cases) {
        const auto decoded = decode_body(body, content_type);
        // A failed decode is mapped to nullopt so that one comparison covers both outcomes. The
        // next check then demands an empty error for the cases that succeed.
        EXPECT_EQ(decoded.ok() ? std::optional(decoded.value()) : std::nullopt, text) << content_type.value_or("none");
        EXPECT_EQ(decoded.ok() ? "" : decoded.error(), error) << content_type.value_or("none");
    }
}

namespace {

using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;

// The stable version is deliberately not first in the list, so a result that reordered the list
// would be noticed. The "linux" member must not reach the answer.
const std::string document = R"({"windows":{"stable":"1.21.0","versions":["1.20.0","1.21.0"]},"linux":{}})";

// A game-versions service that gives every request the same answer.
LocalHttpServer serving(HttpResponse answer) {
    // The answer is captured by value because the handler outlives this function's parameter.
    return LocalHttpServer([answer](const auto&) { return answer; });
}

std::string versions_url(const LocalHttpServer& server) { return server.base_url() + "/versions.json"; }

}  // namespace

// The result is compared as dumped text, which fixes member order and spacing as well as the
// values.
TEST(GameVersions, AnswersTheWindowsRecordWithStableFirst) {
    const auto server = serving({200, document, "application/json"});
    LogCapture log;
    const auto versions = get_bedrock_windows_versions(versions_url(server));
    ASSERT_TRUE(versions.ok()) << versions.error();
    EXPECT_EQ(versions.value().dump(), R"({"stable":"1.21.0","versions":["1.20.0","1.21.0"]})");
    // Exact comparison also proves that nothing else is logged during a successful request.
    EXPECT_EQ(log.text(), "info sending request\ninfo request completed\n");
}

// The HTTP status changes the level of the completion line, not the outcome: 404 logs a warning,
// 500 an error, and the body is parsed either way. A 500 with a valid document therefore succeeds,
// and a 404 fails only because its text is not JSON.
TEST(GameVersions, AnyStatusGoesOnToTheDocument) {
    {
        const auto server = serving({404, "Not Found", "text/plain"});
        LogCapture log;
        const auto not_a_document = get_bedrock_windows_versions(versions_url(server));
        EXPECT_EQ(not_a_document.error(), "Failed to parse Minecraft versions: expected value at line 1 column 1");
        EXPECT_EQ(not_a_document.code(), kestovar::commands::GameVersionsError::parse);
        EXPECT_EQ(log.text(), "info sending request\nwarn request completed\n");
    }
    const auto server = serving({500, document, "application/json"});
    LogCapture log;
    EXPECT_TRUE(get_bedrock_windows_versions(versions_url(server)).ok());
    EXPECT_EQ(log.text(), "info sending request\nerror request completed\n");
}

TEST(GameVersions, FailuresBeforeAnyResponseAreFetchFailures) {
    std::string refused_url;
    {
        // The server lives just long enough to hand out its URL. Once the block ends nobody
        // listens on that port, so the request below is refused.
        const auto gone = serving({200, document, "application/json"});
        refused_url = versions_url(gone);
    }
    LogCapture log;
    const auto refused = get_bedrock_windows_versions(refused_url);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Failed to fetch Minecraft versions: ")) << refused.error();
    EXPECT_EQ(refused.code(), kestovar::commands::GameVersionsError::fetch);
    // There is no completion line, because that line belongs to a response and none arrived.
    EXPECT_EQ(log.text(), "info sending request\n");

    const auto silent = serving({200, document, "application/json", HttpResponse::Mode::silent});
    const auto started = std::chrono::steady_clock::now();
    // The short timeout is passed in to keep the test quick. The later limit of 5 seconds is far
    // above 300 ms, so a slow machine passes while an ignored timeout does not.
    const auto timed_out = get_bedrock_windows_versions(versions_url(silent), std::chrono::milliseconds(300));
    ASSERT_FALSE(timed_out.ok());
    EXPECT_TRUE(timed_out.error().starts_with("Failed to fetch Minecraft versions: ")) << timed_out.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// A read failure lies between the other two: the response has begun, but its body is cut off or
// cannot be turned into text, so the parser is not reached.
TEST(GameVersions, BodiesThatCannotBeReadAreReadFailures) {
    {
        const auto cut = serving({200, document, "application/json", HttpResponse::Mode::truncated});
        EXPECT_TRUE(
            get_bedrock_windows_versions(versions_url(cut)).error().starts_with("Failed to read Minecraft versions: "));
    }
    // The document itself is valid here; the unknown charset alone makes the request fail.
    const auto server = serving({200, document, "application/json; charset=klingon"});
    const auto undecodable = get_bedrock_windows_versions(versions_url(server));
    EXPECT_EQ(undecodable.error(), "Failed to read Minecraft versions: could not decode body as klingon");
    EXPECT_EQ(undecodable.code(), kestovar::commands::GameVersionsError::read);
}
