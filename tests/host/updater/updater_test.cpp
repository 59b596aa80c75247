/*
 * Tests the updater from comparing versions up to downloading and installing a package from a
 * local HTTP server. The `UpdateService` fixture holds that server's answers, `download_answer`
 * for paths under /download/ and `check_answer` for the rest; they are looked up at each request,
 * so a test sets them before it asks. A check gives an update with a `rid`, which the test hands
 * to `download_and_install` of the same plugin object. The installed application is a plain file
 * in a temporary folder, and its content shows whether an install took place.
 */
#include "build_settings.h"
#include "local_http_server.h"
#include "minisign.h"
#include "progress_pacer.h"
#include "temp_folder.h"
#include "test_signer.h"
#include "updater.h"
#include "version.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace up = kestovar::updater;
using kestovar::testing::HttpRequest;
using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;
using kestovar::testing::TestKey;
using namespace std::chrono_literals;

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int expected;  // sign of a <=> b
};

TEST(Version, ComparesBySemanticVersionRules) {
    // The parts count as numbers, so 1.0.10 is above 1.0.9 and beta.10 above beta.2. A version
    // with a pre-release part is below the same one without, a word there ranks above a number,
    // and what follows "+" has no say. A leading "v" is accepted.
    const VersionCase cases[] = {
        {"1.0.9", "1.0.8", 1},         {"1.0.8", "1.0.8", 0},         {"1.0.7", "1.0.8", -1},
        {"1.1.0", "1.0.99", 1},        {"2.0.0", "1.9.9", 1},         {"1.0.10", "1.0.9", 1},
        {"v1.0.9", "1.0.8", 1},        {"1.0.9-beta.1", "1.0.9", -1}, {"1.0.9-beta.2", "1.0.9-beta.10", -1},
        {"1.0.9-alpha", "1.0.9-1", 1}, {"1.0.8+build.5", "1.0.8", 0},
    };
    for (const auto& c : cases) {
        const auto a = up::parse_version(c.a), b = up::parse_version(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const auto order = up::compare(*a, *b);
        // The order can only be compared with 0, so it is turned into -1, 0 or 1 to match the
        // table.
        const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
        EXPECT_EQ(sign, c.expected) << c.a << " vs " << c.b;
    }
}

TEST(Version, RefusesWhatIsNotAVersion) {
    // Among these are too few and too many parts, a leading zero, a letter for a number, and a "-"
    // with nothing after it.
    for (const char* text : {"", "1.0", "1.0.8.1", "01.0.8", "1.x.8", "1.0.8-", "latest"}) {
        EXPECT_FALSE(up::parse_version(text)) << text;
    }
}

TEST(PublicKey, TheBuildCarriesOurMinisignKey) {
    const std::string configured = kestovar::build_settings::updater_pubkey;
    // Base64 makes 4 characters of 3 bytes, so 152 characters hold at most 114 bytes; a setting
    // that was cut short or encoded once more would have another length.
    EXPECT_EQ(configured.size(), 152u);
    const auto key = up::parse_public_key(configured);
    EXPECT_TRUE(key.ok()) << key.error();
}

TEST(PublicKey, AGeneratedPairGivesAKeyOfTheConfiguredForm) {
    const auto files = up::generate_key_pair();
    // The setting is the Base64 of the whole key file, whose second line is Base64 already, so the
    // key itself is encoded twice.
    const std::string configured = up::base64_encode(files.public_key_file);
    EXPECT_EQ(configured.size(), 152u);
    const auto key = up::parse_public_key(configured);
    EXPECT_TRUE(key.ok()) << key.error();
    // `rfind` from position 0 can only match at the start, so this asks whether the text begins
    // so.
    EXPECT_EQ(files.secret_key_file.rfind("untrusted comment: ", 0), 0u);
}

TEST(PublicKey, RefusesWhatIsNotAMinisignKey) {
    // "%%%" is no Base64 at all, while the last one decodes without trouble but holds no key; both
    // must end in the same code.
    for (const char* text : {"", "%%%", "dGV4dA==" /* "text" */}) {
        const auto key = up::parse_public_key(text);
        ASSERT_FALSE(key.ok()) << text;
        EXPECT_FALSE(key.error().empty());
        EXPECT_EQ(key.code(), up::UpdateError::bad_key) << text;
    }
}

// One way to sign and then spoil a package. `same_id` makes a difference only together with
// `other_key`, as our own key has our id anyway.
struct SignatureCase {
    const char* name;
    bool prehashed;
    bool other_key;  // signed by a different key pair
    bool same_id;    // ... that claims our key id
    bool tamper_data;
    bool tamper_comment;
    const char* error;  // nullptr: verifies
    up::UpdateError code;
};

TEST(Signature, VerifiesOnlyWhatOurKeySigned) {
    const SignatureCase cases[] = {
        {"prehashed", true, false, false, false, false, nullptr, {}},
        {"legacy", false, false, false, false, false, nullptr, {}},
        {"changed data", true, false, false, true, false, "the update's signature does not verify",
         up::UpdateError::not_verified},
        {"changed data legacy", false, false, false, true, false, "the update's signature does not verify",
         up::UpdateError::not_verified},
        {"another key", true, true, false, false, false,
         "the update was signed with another key than the configured one", up::UpdateError::other_key},
        {"another key with our id", true, true, true, false, false, "the update's signature does not verify",
         up::UpdateError::not_verified},
        {"changed trusted comment", true, false, false, false, true,
         "the trusted comment of the update's signature does not verify", up::UpdateError::not_verified},
    };
    const TestKey ours;
    const auto key = up::parse_public_key(ours.pubkey());
    ASSERT_TRUE(key.ok()) << key.error();
    const std::string data = "package bytes\x01\x02";
    for (const auto& c : cases) {
        // A copy in either case, so the id can be overwritten below without touching `ours`.
        TestKey signer = c.other_key ? TestKey() : ours;
        // With our id the signature gets past the comparison of ids and fails only at the
        // mathematics, hence another error than for a plainly foreign key.
        if (c.same_id) std::memcpy(signer.id, ours.id, sizeof ours.id);
        std::string signature = signer.signature_file(data, c.prehashed);
        // "file:pkg" stands in the default trusted comment. Only that text changes, so the
        // package's signature still verifies and the second one, over the comment, must catch it.
        if (c.tamper_comment) signature.replace(signature.find("file:pkg"), 8, "file:bad");
        const auto result =
            up::verify_signature(c.tamper_data ? data + "!" : data, up::base64_encode(signature), key.value());
        // Success counts as no text on both sides, so one comparison covers the outcome and the
        // wording of the error.
        EXPECT_EQ(result.ok() ? std::nullopt : std::optional<std::string>(result.error()),
                  c.error ? std::optional<std::string>(c.error) : std::nullopt)
            << c.name;
        // The rows that verify carry an empty `{}` as their code, which stands for no error; a
        // code is compared only after a failure.
        if (!result.ok()) {
            EXPECT_EQ(result.code(), c.code) << c.name;
        }
    }
}

TEST(Signature, RefusesMalformedSignatureFiles) {
    const TestKey ours;
    const auto key = up::parse_public_key(ours.pubkey());
    ASSERT_TRUE(key.ok()) << key.error();
    for (const char* signature : {"", "not base64 !!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK" /* one line */}) {
        const auto verified = up::verify_signature("data", signature, key.value());
        ASSERT_FALSE(verified.ok()) << signature;
        // The code separates a file that cannot be read as a signature from a well-formed one that
        // does not match, which gives `not_verified`.
        EXPECT_EQ(verified.code(), up::UpdateError::bad_signature) << signature;
    }
}

// The update service of the tests, with one package and what it answers to each path.
class UpdateService : public ::testing::Test {
protected:
    void SetUp() override {
        application = folder / "kestovar";
        write(application, "old application");
        // An executable mode, which the install test expects to find on the new file as well.
        chmod(application.c_str(), 0755);
    }

    static void write(const std::filesystem::path& path, const std::string& content) {
        kestovar::testing::write_file(path, content);
    }
    static std::string read(const std::filesystem::path& path) { return kestovar::testing::read_file(path); }

    // Builds the service's JSON for a newer, older or equal version. The url leads back to the
    // local server, and the signature file is packed in Base64 once more, as the verifier expects
    // it.
    std::string answer_for(const std::string& version, const std::string& signature_file) const {
        return nlohmann::json{{"version", version},
                              {"notes", "Fixes"},
                              {"pub_date", "2025-01-02T03:04:05Z"},
                              {"url", server.base_url() + "/download/kestovar"},
                              {"signature", up::base64_encode(signature_file)}}
            .dump();
    }

    up::UpdaterConfig config(const std::string& pubkey) const {
        // Read from a plugin entry as a build would have it, so the parser is part of these tests.
        // The local server speaks plain http, which the parser refuses unless the entry allows it.
        auto parsed = up::config_from_plugin_entry(
            {{"endpoints", {server.base_url() + "/update/{{target}}/{{current_version}}/{{arch}}"}},
             {"pubkey", pubkey},
             {"dangerousInsecureTransportProtocol", true}},
            "1.0.8");
        auto result = parsed.value();
        // Short limits, so that the tests with a silent server end within seconds.
        result.timeouts.check = 2s;
        result.timeouts.stall = 1s;
        return result;
    }

    // Files beside the application other than the application itself (left-over partial writes).
    std::size_t stray_files() const {
        std::size_t count = 0;
        // The comparison adds 1 for each entry that is not the application and 0 for the
        // application.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.path() != application;
        return count;
    }

    TestKey key;
    // 200,000 letters and the 15 of "new application" make 200,015 bytes.
    std::string package = std::string(200'000, 'p') + "new application";
    HttpResponse check_answer{204, ""};
    // Holds its own copy of the package; a test that changes `package` has to set this again.
    HttpResponse download_answer{200, package};
    // Declared after the two answers its handler reads. Members are destroyed in reverse order, so
    // the server goes first and no request can meet an answer that is already gone.
    LocalHttpServer server{[this](const HttpRequest& request) {
        return request.target.rfind("/download/", 0) == 0 ? download_answer : check_answer;
    }};
    kestovar::testing::TempFolder temp_folder;
    const std::filesystem::path folder = temp_folder.path();
    std::filesystem::path application;
};

TEST_F(UpdateService, NoUpdateWhenTheServiceSaysSoOrOffersNothingNewer) {
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    // The older and the same version come with a good signature, so the version alone can be the
    // reason that there is no update.
    const std::pair<HttpResponse, const char*> answers[] = {
        {HttpResponse{204, ""}, "no content"},
        {HttpResponse{200, answer_for("1.0.7", key.signature_file(package, true)), "application/json"}, "older"},
        {HttpResponse{200, answer_for("1.0.8", key.signature_file(package, true)), "application/json"}, "same"},
    };
    for (const auto& [answer, name] : answers) {
        check_answer = answer;
        const auto result = plugin.check(nlohmann::json::object());
        ASSERT_TRUE(result.ok()) << name << ": " << result.error();
        EXPECT_TRUE(result.value().is_null()) << name;
    }
    // The placeholders of the endpoint are filled in with system, current version and processor.
    // As every request has this target, nothing was downloaded either.
    for (const auto& request : server.requests()) EXPECT_EQ(request.target, "/update/linux/1.0.8/x86_64");
}

TEST_F(UpdateService, ASignedUpdateIsDownloadedWithProgressAndInstalled) {
    // Signed over the very bytes the server will send, in the prehashed form.
    check_answer = {200, answer_for("1.0.9", key.signature_file(package, true)), "application/json"};
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    const auto checked = plugin.check(nlohmann::json::object());
    ASSERT_TRUE(checked.ok());
    const auto update = checked.value();
    EXPECT_EQ(update["version"], "1.0.9");
    EXPECT_EQ(update["currentVersion"], "1.0.8");
    EXPECT_EQ(update["date"], "2025-01-02T03:04:05Z");

    std::vector<nlohmann::json> events;
    std::size_t beside_while_downloading = 0;  // the package streams into a file beside the application
    const auto done =
        plugin.download_and_install({{"rid", update["rid"]}, {"onEvent", 7}}, [&](const nlohmann::json& event) {
            events.push_back(event);
            if (event["event"] == "Progress")
                beside_while_downloading = std::max(beside_while_downloading, stray_files());
        });
    ASSERT_TRUE(done.ok()) << done.error();
    // The whole file is compared, so an install that stopped halfway would show.
    EXPECT_EQ(read(application), package);
    struct stat installed {};
    stat(application.c_str(), &installed);
    // The mask drops the file type and leaves the permission bits, which must be those the old
    // application had.
    EXPECT_EQ(installed.st_mode & 0777, 0755u);
    EXPECT_EQ(stray_files(), 0u);
    // Exactly one file lay beside the application during the download, and the check before this
    // one shows that none stayed behind.
    EXPECT_EQ(beside_while_downloading, 1u);

    // At least a start, one progress event and an end; the loop below relies on the first and last
    // being something other than progress.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    EXPECT_EQ(events.front()["data"]["contentLength"], package.size());
    EXPECT_EQ(events.back()["event"], "Finished");
    std::uint64_t received = 0;
    // Written as `i + 1 < size` because the size is unsigned and `size - 1` would wrap around for
    // an empty list.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, package.size());
}

// One step of the pacer's table. `reported` without a value means that the bytes are held back and
// added to a later report.
struct PacedChunk {
    int at_ms;  // when the chunk arrives
    std::uint64_t bytes;
    std::optional<std::uint64_t> reported;  // what goes to the page at once
};

TEST(ProgressPacer, ReportsTheFirstChunkAtOnceThenSumsPerInterval) {
    // The first 10 go out at once. At 249 ms the interval is not over, at 250 ms it is, and 20 +
    // 30 + 5 + 1 = 56 are reported. The next report is due 250 ms after that one, so the 7 wait
    // until 900 ms and go out with the 3 as 10. The last 4 stay for `rest`.
    const PacedChunk chunks[] = {
        {0, 10, 10},
        {1, 20, std::nullopt},
        {100, 30, std::nullopt},
        {249, 5, std::nullopt},
        {250, 1, 56},
        {251, 7, std::nullopt},
        {900, 3, 10},
        {901, 4, std::nullopt},
    };
    up::ProgressPacer pacer(250ms);
    // Times are counted from the clock's zero and handed in, so the test needs no sleeping and
    // gives the same result on a slow machine.
    const auto start = up::ProgressPacer::Clock::time_point{};
    for (const auto& chunk : chunks)
        EXPECT_EQ(pacer.add(chunk.bytes, start + std::chrono::milliseconds(chunk.at_ms)), chunk.reported)
            << "at " << chunk.at_ms << " ms";
    EXPECT_EQ(pacer.rest(), 4u);
    // Taking the rest also clears it, so the same bytes cannot be reported twice.
    EXPECT_EQ(pacer.rest(), std::nullopt);
}

// However fast the bytes come, the page gets a few progress events a second, and they still add up to the package.
TEST_F(UpdateService, AFastDownloadSendsAFewProgressEventsASecond) {
    package = std::string(32 << 20, 'x') + "new application";
    // The package is now 32 MiB and a little more. The server's answer is a copy made earlier, so
    // it is set again, and the signature below is made over the new bytes.
    download_answer = {200, package};
    check_answer = {200, answer_for("1.0.9", key.signature_file(package, true)), "application/json"};
    auto settings = config(key.pubkey());
    settings.timeouts.stall = 30s;  // a busy disk may hold a write back for a while; no stall is tested here
    up::UpdaterPlugin plugin(settings, application);
    const auto checked = plugin.check(nlohmann::json::object());
    ASSERT_TRUE(checked.ok()) << checked.error();
    std::size_t progress_events = 0;
    std::uint64_t received = 0;
    std::optional<std::chrono::steady_clock::time_point> first, last;
    const auto done = plugin.download_and_install({{"rid", checked.value()["rid"]}, {"onEvent", 7}},
                                                  [&](const nlohmann::json& event) {
                                                      // The start and end events are left out, as only the
                                                      // progress events are paced.
                                                      if (event["event"] != "Progress") return;
                                                      const auto now = std::chrono::steady_clock::now();
                                                      // Taken at the first progress event, not before the
                                                      // download, so that the time needed to connect does
                                                      // not widen the limit below.
                                                      if (!first) first = now;
                                                      last = now;
                                                      ++progress_events;
                                                      received += event["data"]["chunkLength"].get<std::uint64_t>();
                                                  });
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_EQ(received, package.size());
    EXPECT_EQ(read(application), package);
    // Without a progress event there are no times to subtract, and the next line would read empty
    // optionals.
    ASSERT_TRUE(first && last);
    // The limit grows with the time really taken, so a slow machine is allowed more events. The
    // division rounds down: with an interval of 250 ms and 1,100 ms between first and last, 4
    // whole intervals fit and 2 + 4 = 6 events are allowed.
    const auto spread = std::chrono::duration_cast<std::chrono::milliseconds>(*last - *first);
    // The first chunk and the rest at the end come outside the pacing.
    const auto allowed = 2 + static_cast<std::size_t>(spread / settings.timeouts.progress_interval);
    std::printf("[ figure ] %zu progress events for %zu MiB over %lld ms (at most %zu allowed)\n", progress_events,
                package.size() >> 20, static_cast<long long>(spread.count()), allowed);
    EXPECT_LE(progress_events, allowed);
}

TEST_F(UpdateService, RefusedDownloadsInstallNothing) {
    const TestKey other;
    // One way a download must fail. The three limits at the end have defaults, so a row names them
    // only when its failure depends on them.
    struct Case {
        const char* name;
        std::string signature_file;
        std::string pubkey;
        HttpResponse download;
        const char* error_part;
        up::UpdateError code;
        long min_bytes_per_second = 1024;
        std::chrono::milliseconds deadline = 30min;
        std::chrono::milliseconds stall = 1s;
    };
    // Both trickling rows get the same slow answer and differ in their limits. With the defaults
    // the speed rule ends the download after 1 s. The last row lowers the speed to 1 byte a second
    // and widens its window to 30 s, so that the deadline of 2 s is what strikes.
    const std::vector<Case> cases = {
        {"wrong signature",
         key.signature_file(package + "x", true),
         key.pubkey(),
         {200, package},
         "signature does not verify",
         up::UpdateError::not_verified},
        {"wrong key",
         other.signature_file(package, true),
         key.pubkey(),
         {200, package},
         "another key",
         up::UpdateError::other_key},
        {"unsigned", "", key.pubkey(), {200, package}, "not a minisign signature", up::UpdateError::bad_signature},
        {"truncated download",
         key.signature_file(package, true),
         key.pubkey(),
         {200, package, "application/octet-stream", HttpResponse::Mode::truncated},
         "failed",
         up::UpdateError::request_failed},
        {"server stops answering",
         key.signature_file(package, true),
         key.pubkey(),
         {200, package, "application/octet-stream", HttpResponse::Mode::stalled},
         "stopped answering",
         up::UpdateError::timed_out},
        {"missing package",
         key.signature_file(package, true),
         key.pubkey(),
         {404, "gone"},
         "HTTP 404",
         up::UpdateError::server_status},
        {"trickling below the lowest speed",
         key.signature_file(package, true),
         key.pubkey(),
         {200, package, "application/octet-stream", HttpResponse::Mode::trickling},
         "under 1024 bytes a second for 1 s",
         up::UpdateError::timed_out},
        {"trickling past the deadline",
         key.signature_file(package, true),
         key.pubkey(),
         {200, package, "application/octet-stream", HttpResponse::Mode::trickling},
         "did not finish within 2 s",
         up::UpdateError::timed_out,
         1,
         2s,
         30s},
    };
    for (const auto& c : cases) {
        check_answer = {200, answer_for("1.0.9", c.signature_file), "application/json"};
        download_answer = c.download;
        auto settings = config(c.pubkey);
        settings.timeouts.min_bytes_per_second = c.min_bytes_per_second;
        settings.timeouts.download = c.deadline;
        settings.timeouts.stall = c.stall;
        // The limits are handed over when the plugin is made, so each case gets a plugin of its
        // own.
        up::UpdaterPlugin plugin(settings, application);
        const auto checked = plugin.check(nlohmann::json::object());
        // The check succeeds even with a wrong or missing signature; it is judged only in the
        // download step.
        ASSERT_TRUE(checked.ok()) << c.name;
        const auto started = std::chrono::steady_clock::now();
        const auto installed =
            plugin.download_and_install({{"rid", checked.value()["rid"]}}, [](const nlohmann::json&) {});
        ASSERT_FALSE(installed.ok()) << c.name;
        EXPECT_NE(installed.error().find(c.error_part), std::string::npos) << c.name << ": " << installed.error();
        EXPECT_EQ(installed.code(), c.code) << c.name;
        // Far below the default deadline of 30 minutes, so a case whose own limit does not work
        // fails here even if it ends some other way.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.name;
        // The old bytes must still be there, and the next line makes sure that no partial package
        // stays beside them.
        EXPECT_EQ(read(application), "old application") << c.name;
        EXPECT_EQ(stray_files(), 0u) << c.name;
    }
}

TEST_F(UpdateService, ACheckThatGetsNoAnswerTimesOutWithAClearError) {
    // The answer itself would be a good update; only the way it is sent, stalled, makes the check
    // fail.
    check_answer = {200, answer_for("1.0.9", key.signature_file(package, true)), "application/json",
                    HttpResponse::Mode::stalled};
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    const auto started = std::chrono::steady_clock::now();
    const auto result = plugin.check(nlohmann::json::object());
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("stopped answering"), std::string::npos);
    EXPECT_EQ(result.code(), up::UpdateError::timed_out);
    // The fixture's limits for a check are 2 s and 1 s, so 5 s leaves room for a slow machine but
    // not for a request that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(UpdateService, BadAnswersOfTheServiceAreErrors) {
    // The faults go from the status through the JSON as a whole to single fields: a missing url, a
    // version that does not parse, and optional fields of the wrong type. The wrong type is an
    // error; it is not read as if the field were absent.
    const std::tuple<HttpResponse, const char*, up::UpdateError> answers[] = {
        {HttpResponse{500, "oops"}, "HTTP 500", up::UpdateError::server_status},
        {HttpResponse{200, "not json"}, "not a JSON object", up::UpdateError::bad_answer},
        {HttpResponse{200, R"({"version":"1.0.9"})"}, "no text `url`", up::UpdateError::bad_answer},
        {HttpResponse{200, R"({"version":"soon","url":"u","signature":"s"})"}, "invalid version",
         up::UpdateError::bad_version},
        {HttpResponse{200, R"({"version":"1.0.9","url":"u","signature":"s","pub_date":5})"}, "`pub_date` is not a text",
         up::UpdateError::bad_answer},
        {HttpResponse{200, R"({"version":"1.0.9","url":"u","signature":"s","notes":["a"]})"}, "`notes` is not a text",
         up::UpdateError::bad_answer},
    };
    // One plugin takes all the bad answers in turn, so a failed check must not spoil the next.
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    for (const auto& [answer, part, code] : answers) {
        check_answer = answer;
        const auto result = plugin.check(nlohmann::json::object());
        ASSERT_FALSE(result.ok()) << part;
        EXPECT_NE(result.error().find(part), std::string::npos) << result.error();
        EXPECT_EQ(result.code(), code) << part;
    }
}

TEST_F(UpdateService, NullNotesAndDateAreAnUpdateWithoutThem) {
    // "u" and "s" are neither a usable address nor a signature, yet the check gives an update: it
    // does not look into them.
    check_answer = {200, R"({"version":"1.0.9","url":"u","signature":"s","notes":null,"pub_date":null})",
                    "application/json"};
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    const auto result = plugin.check(nlohmann::json::object());
    ASSERT_TRUE(result.ok()) << result.error();
    const auto update = result.value();
    EXPECT_EQ(update["version"], "1.0.9");
    // Null becomes an empty text, so the page gets texts for both fields and no null.
    EXPECT_EQ(update["date"], "");
    EXPECT_EQ(update["body"], "");
}

TEST_F(UpdateService, DownloadWithoutACheckedUpdateIsRefused) {
    up::UpdaterPlugin plugin(config(key.pubkey()), application);
    // No `rid`, a number that no check gave out, and a number written as text; all three end in
    // the same error and code.
    for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"rid", 1}}, nlohmann::json{{"rid", "1"}}}) {
        const auto installed = plugin.download_and_install(args, [](const nlohmann::json&) {});
        ASSERT_FALSE(installed.ok()) << args.dump();
        EXPECT_NE(installed.error().find("invalid args `rid`"), std::string::npos);
        EXPECT_EQ(installed.code(), up::UpdateError::unknown_update);
    }
    // The refusal comes before any request goes out.
    EXPECT_TRUE(server.requests().empty());
}

TEST(UpdaterConfig, ReadsThePluginEntryAndRequiresHttps) {
    const auto entry = up::plugin_entry_for_build("https://service.example", "KEY");
    const auto parsed = up::config_from_plugin_entry(entry, "1.0.8");
    ASSERT_TRUE(parsed.ok());
    const auto& config = parsed.value();
    // The placeholders stay in the configuration as they are; they are filled in when the service
    // is asked.
    EXPECT_EQ(config.endpoints,
              std::vector<std::string>{"https://service.example/update/{{target}}/{{current_version}}/{{arch}}"});
    // Kept as it stands, although "KEY" is no minisign key: reading the entry does not check the
    // key's form.
    EXPECT_EQ(config.pubkey, "KEY");
    EXPECT_FALSE(config.allow_insecure_transport);
    EXPECT_EQ(entry["windows"]["installMode"], "passive");

    // Same form of entry, but with http and without the switch that the fixture uses to allow it.
    const auto plain =
        up::config_from_plugin_entry({{"endpoints", {"http://service.example/u"}}, {"pubkey", "KEY"}}, "1.0.8");
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error(), "the updater endpoint http://service.example/u does not use https");
    EXPECT_EQ(plain.code(), up::UpdateError::bad_config);
    // An empty entry, endpoints given as a text where a list is needed, and an entry without a
    // key.
    for (const auto& bad : {nlohmann::json::object(), nlohmann::json{{"endpoints", "https://x"}, {"pubkey", "K"}},
                            nlohmann::json{{"endpoints", {"https://x"}}}}) {
        EXPECT_FALSE(up::config_from_plugin_entry(bad, "1.0.8").ok()) << bad.dump();
    }
}

TEST(UpdaterConfig, WithoutAProductServiceAddressUpdatesAreOffAndNothingIsAsked) {
    const auto entry = up::plugin_entry_for_build("", "KEY");
    EXPECT_EQ(entry["endpoints"], nlohmann::json::array());
    const auto parsed = up::config_from_plugin_entry(entry, "1.0.8");
    ASSERT_TRUE(parsed.ok());
    // With no endpoint to ask, the check succeeds and gives no update; updates being off is not an
    // error.
    const auto checked = up::check_for_update(parsed.value());
    ASSERT_TRUE(checked.ok());
    EXPECT_FALSE(checked.value().has_value());
}

TEST(UpdaterConfig, AnUnsignedPackageIsRefusedWhenTheBuildHasNoKey) {
    up::UpdaterConfig config;
    config.pubkey = "";
    // Filled by hand, without a check before it, and with no signature set.
    up::Update update;
    update.url = "https://127.0.0.1:1/never";
    const auto result =
        up::download_verified(config, update, nullptr, std::filesystem::temp_directory_path() / "kestovar");
    ASSERT_FALSE(result.ok());
}

}  // namespace
