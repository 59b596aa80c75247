/*
 * Checks how files embedded in the program as Brotli streams are looked up, decompressed and
 * served, and how preload links are read out of a page. The input is fixture_files(), which is
 * compared with the folder at FIXTURE_DIR, embedded_ui_files(), which holds the interface export,
 * and one small set built by hand around damaged streams. A request URL is turned into a chain of
 * candidate keys, and the first one that yields a body supplies the key, content type and text of
 * the answer. The fixture set and the folder on disk must hold the same files, or the comparisons
 * fail.
 */
#include "embedded_files.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestovar {
// Declared by hand in the named namespace. Inside the anonymous namespace below it would name a
// different function with internal linkage, and the link would fail.
const EmbeddedFileSet& fixture_files();
}

namespace {

using kestovar::fixture_files;

// Reads in binary mode so that no byte is translated. A path that cannot be opened yields an empty
// string rather than an error, so callers first assert that the embedded side exists.
std::string read_fixture(const std::filesystem::path& relative) {
    std::ifstream in(std::filesystem::path(FIXTURE_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares the two sides in both directions: the walk proves that each file on disk is embedded
// with the same bytes, and the count at the end proves that the set holds no further entries.
TEST(EmbeddedFiles, EveryFileRoundTripsByteForByte) {
    std::size_t files = 0;
    for (const auto& item : std::filesystem::recursive_directory_iterator(FIXTURE_DIR)) {
        if (!item.is_regular_file()) continue;
        ++files;
        const auto relative = std::filesystem::relative(item.path(), FIXTURE_DIR);
        // Keys use forward slashes and start with one, so the relative path is converted with
        // generic_string() and given a leading slash.
        const auto body = kestovar::get_embedded_file(fixture_files(), "/" + relative.generic_string());
        ASSERT_TRUE(body.has_value()) << relative;
        EXPECT_EQ(*body, read_fixture(relative)) << relative;
    }
    EXPECT_EQ(fixture_files().entries.size(), files);
}

TEST(EmbeddedFiles, ZeroByteAndIncompressibleFiles) {
    // The optional is compared with an empty string, not tested for emptiness. A missing file
    // would be nullopt, which is unequal to std::string(), so this tells an empty file from an
    // absent one.
    EXPECT_EQ(kestovar::get_embedded_file(fixture_files(), "/empty.json"), std::string());
    const auto noise = kestovar::get_embedded_file(fixture_files(), "noise.bin");
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->size(), 64u * 1024);
    for (const auto& entry : fixture_files().entries) {
        // The key is compared through its stored length, so the check does not depend on a
        // terminating zero.
        if (std::string_view(entry.key, entry.key_length) == "/noise.bin") {
            EXPECT_GE(entry.value_length, 64u * 1024);  // stored, not shrunk
        }
    }
}

TEST(EmbeddedFiles, ScriptHashesCoverTheScripts) {
    ASSERT_EQ(fixture_files().script_hashes.size(), 1u);
    // The single quotes are part of the stored text, in the form a Content-Security-Policy source
    // list uses. EXPECT_STREQ compares characters where EXPECT_EQ would compare pointers.
    EXPECT_STREQ(fixture_files().script_hashes[0], "'sha256-jP8CxSsQqYfC7F9/UWFzndAW/Z/hQ7TzyNJAwPJjBOU='");
}

TEST(EmbeddedFiles, KeysAreNormalisedBeforeLookup) {
    // Each spelling must reduce to "/index.html": a missing slash is added, "." and doubled
    // slashes vanish, and ".." cancels "project" before it.
    for (const char* key : {"index.html", "/index.html", "/./index.html", "//index.html", "/project/../index.html"}) {
        EXPECT_EQ(kestovar::get_embedded_file(fixture_files(), key), read_fixture("index.html")) << key;
    }
}

// One request and its expected answer. served_key must begin with a slash, because the test cuts
// off the first character to find the file on disk.
struct RequestCase {
    const char* url;
    const char* served_key;
    const char* content_type;
};

// GoogleTest finds this by argument-dependent lookup and prints the URL of a failing case instead
// of the raw bytes of the struct.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.url; }

class ServeRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(ServeRequest, AnswersWithTheFileAndItsType) {
    const auto& c = GetParam();
    const auto served = kestovar::serve_embedded_request(fixture_files(), c.url, "kestovar://localhost");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.served_key);
    EXPECT_EQ(served->content_type, c.content_type);
    // The leading slash has to go: joining FIXTURE_DIR with an absolute path such as "/index.html"
    // would discard FIXTURE_DIR and read from the file system root.
    EXPECT_EQ(served->body, read_fixture(std::string(c.served_key).substr(1)));
}

// The cases cover the origin with and without a path, the fallback chain, the cut at "?" and "#",
// content types and percent decoding. For example, "%69ndex.html" becomes "index.html" because
// 0x69 is "i", while "%zz/bad%" holds no valid escape, names no file and ends at "/index.html".
// The last case shows that a URL without the origin is accepted too.
INSTANTIATE_TEST_SUITE_P(
    Lookup, ServeRequest,
    testing::Values(
        RequestCase{"kestovar://localhost/", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/index.html", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/project/world/", "/project/world/index.html", "text/html; charset=utf-8"},
        // "world" names no file: "world.html" is absent, so the route folder's page answers.
        RequestCase{"kestovar://localhost/project/world", "/project/world/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/project/world/index.txt", "/project/world/index.txt",
                    "text/plain; charset=utf-8"},
        RequestCase{"kestovar://localhost/project/world.txt", "/project/world.txt", "text/plain; charset=utf-8"},
        RequestCase{"kestovar://localhost/project/nothing/", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/404", "/404.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/_next/static/chunks/script.js?v=1", "/_next/static/chunks/script.js",
                    "text/javascript; charset=utf-8"},
        RequestCase{"kestovar://localhost/_next/static/chunks/script.js#top", "/_next/static/chunks/script.js",
                    "text/javascript; charset=utf-8"},
        RequestCase{"kestovar://localhost/_next/static/chunks/style.css", "/_next/static/chunks/style.css",
                    "text/css; charset=utf-8"},
        RequestCase{"kestovar://localhost/fonts/face.woff2", "/fonts/face.woff2", "font/woff2"},
        RequestCase{"kestovar://localhost/images/pic.png", "/images/pic.png", "image/png"},
        RequestCase{"kestovar://localhost/empty.json", "/empty.json", "application/json"},
        RequestCase{"kestovar://localhost/noise.bin", "/noise.bin", "application/octet-stream"},
        RequestCase{"kestovar://localhost/space%20here/caf%C3%A9.txt", "/space here/caf\xC3\xA9.txt",
                    "text/plain; charset=utf-8"},
        RequestCase{"kestovar://localhost/%69ndex.html", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/%zz/bad%", "/index.html", "text/html; charset=utf-8"},
        RequestCase{"kestovar://localhost/project//world/index.txt", "/project/world/index.txt",
                    "text/plain; charset=utf-8"},
        RequestCase{"kestovar://localhost/./index.txt", "/index.txt", "text/plain; charset=utf-8"},
        RequestCase{"/project/world/", "/project/world/index.html", "text/html; charset=utf-8"}));

TEST(EmbeddedFiles, EachMissIsReportedWithTheNextCandidate) {
    std::vector<std::pair<std::string, std::string>> misses;
    const auto served = kestovar::serve_embedded_request(
        fixture_files(), "kestovar://localhost/project/nothing/", "kestovar://localhost",
        [&](std::string_view missed, std::string_view next) { misses.emplace_back(missed, next); });
    ASSERT_TRUE(served);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"project/nothing", "project/nothing.html"},
        {"project/nothing.html", "project/nothing/index.html"},
        {"project/nothing/index.html", "index.html"},
    };
    EXPECT_EQ(misses, expected);
    // The list is emptied so that the second request is judged alone. Its first candidate is a
    // hit, so the callback must not run.
    misses.clear();
    ASSERT_TRUE(kestovar::serve_embedded_request(
        fixture_files(), "kestovar://localhost/index.html", "kestovar://localhost",
        [&](std::string_view missed, std::string_view next) { misses.emplace_back(missed, next); }));
    EXPECT_TRUE(misses.empty());
}

// The byte FF never occurs in UTF-8, and C3 opens a two-byte sequence that is not continued here,
// so each becomes U+FFFD, encoded as EF BF BD. Incomplete or non-hexadecimal escapes are left as
// plain text.
TEST(PercentDecode, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(kestovar::percent_decode("a%20b"), "a b");
    EXPECT_EQ(kestovar::percent_decode("%C3%A9"), "\xC3\xA9");
    EXPECT_EQ(kestovar::percent_decode("%FF"), "\xEF\xBF\xBD");
    EXPECT_EQ(kestovar::percent_decode("%C3"), "\xEF\xBF\xBD");
    EXPECT_EQ(kestovar::percent_decode("%4"), "%4");
    EXPECT_EQ(kestovar::percent_decode("%g1"), "%g1");
}

// size goes in as the capacity of the buffer and comes back as the number of bytes written, so the
// buffer starts at the worst-case size and is cut down afterwards.
std::string brotli(const std::string& data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                          &size, reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// A stream that does not decompress counts as an absent file, so a request for it continues down
// the candidate chain to "/index.html" instead of returning a partial body.
TEST(EmbeddedFiles, BrokenStreamIsAbsentAndTheLookupFallsThrough) {
    const std::string page = brotli("<title>home</title>");
    const std::string script = brotli(std::string(5000, 'x') + "console.log(1)");
    // Half of a valid stream starts correctly and then runs out of input, which exercises a
    // different failure from the garbage text below.
    const std::string truncated = script.substr(0, script.size() / 2);
    const std::string garbage = "not brotli at all";
    // The entries hold raw pointers into the strings above, so those strings must outlive the set.
    // The second field is the key's length without its terminator: 5 for "/a.js" and 11 for
    // "/index.html".
    const kestovar::EmbeddedEntry entries[] = {
        {"/a.js", 5, reinterpret_cast<const unsigned char*>(truncated.data()), truncated.size()},
        {"/b.js", 5, reinterpret_cast<const unsigned char*>(garbage.data()), garbage.size()},
        {"/index.html", 11, reinterpret_cast<const unsigned char*>(page.data()), page.size()},
    };
    const kestovar::EmbeddedFileSet files{entries, {}};
    EXPECT_FALSE(kestovar::get_embedded_file(files, "/a.js"));
    EXPECT_FALSE(kestovar::get_embedded_file(files, "/b.js"));
    const auto served = kestovar::serve_embedded_request(files, "kestovar://localhost/a.js", "kestovar://localhost");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
    EXPECT_EQ(served->body, "<title>home</title>");
}

// links is the exact expected text, with entries separated by a comma and a space, and is empty
// when the markup names nothing to preload.
struct PreloadCase {
    const char* html;
    const char* links;
};

void PrintTo(const PreloadCase& c, std::ostream* os) { *os << c.html; }

class PreloadLinks : public testing::TestWithParam<PreloadCase> {};

TEST_P(PreloadLinks, NameWhatTheDocumentLoads) {
    EXPECT_EQ(kestovar::preload_links(GetParam().html), GetParam().links);
}

// A stylesheet maps to as=style and a script with src to as=script, while a preload link keeps its
// own "as" and is dropped without one. Inline scripts, icons and a tag cut off before its end
// contribute nothing.
INSTANTIATE_TEST_SUITE_P(
    Tags, PreloadLinks,
    testing::Values(
        PreloadCase{R"(<link rel="stylesheet" href="/a.css" data-precedence="next"/>)",
                    "</a.css>; rel=preload; as=style"},
        PreloadCase{R"(<link rel="preload" href="/f.woff2" as="font" crossorigin="" type="font/woff2"/>)",
                    R"(</f.woff2>; rel=preload; as=font; crossorigin; type="font/woff2")"},
        PreloadCase{R"(<script src="/a.js" async=""></script>)", "</a.js>; rel=preload; as=script"},
        // Browsers with modules never run these.
        PreloadCase{R"(<script src="/legacy.js" noModule=""></script>)", ""},
        PreloadCase{R"(<script>self.x=1</script><link rel="icon" href="/i.ico"/><link rel="preload" href="/n.js"/>)",
                    ""},
        // A script preloaded and named again is asked for once; the order is the document's.
        PreloadCase{
            R"(<head><link rel="preload" as="script" fetchPriority="low" href="/b.js"/><script src="/a.js" async="">)"
            R"(</script></head><body><script src="/b.js" async=""></script></body>)",
            "</b.js>; rel=preload; as=script, </a.js>; rel=preload; as=script"},
        PreloadCase{R"(<p>no tags that load</p><link rel="stylesheet" href=)", ""}));

TEST(EmbeddedFiles, TheUiExportsDocumentPreloadsItsStyleFontAndScripts) {
    const auto served = kestovar::serve_embedded_request(kestovar::embedded_ui_files(), "kestovar://localhost/",
                                                         "kestovar://localhost");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->preload_links, kestovar::preload_links(served->body));
    // Only the end of each URL is searched for, together with its attributes, so the built files
    // may change their names without breaking the test.
    EXPECT_NE(served->preload_links.find(".css>; rel=preload; as=style"), std::string::npos);
    EXPECT_NE(served->preload_links.find(".woff2>; rel=preload; as=font; crossorigin"), std::string::npos);
    EXPECT_NE(served->preload_links.find(".js>; rel=preload; as=script"), std::string::npos);
}

TEST(EmbeddedFiles, TheUiExportHoldsEveryRoute) {
    // The index.txt files are looked up by exact key through get_embedded_file, which has no
    // fallback to index.html here, so a lost route cannot be hidden by the root page.
    for (const char* route :
         {"/index.html", "/index.txt", "/project/art/index.html", "/project/art/index.txt",
          "/project/skin-pack/index.txt", "/project/world/index.txt", "/project/dynamic/index.txt",
          "/project/texture-pack/index.txt", "/project/addon/index.txt", "/project/package/index.txt"}) {
        EXPECT_TRUE(kestovar::get_embedded_file(kestovar::embedded_ui_files(), route)) << route;
    }
}

}  // namespace
