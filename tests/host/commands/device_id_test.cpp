/*
 * Checks how a device id is chosen: a hardware id if there is one, else a hash of joined system
 * facts, else a random UUID, with the prefixes hw-, sys- and gen-. The queries are passed in as
 * functions, so a test sets their answers and reads the progress lines from a string stream. The
 * macOS queries get a fake program runner and the Linux ones files in a temporary folder, which
 * keeps results independent of the machine. Log texts are compared literally, so rewording one
 * breaks tests.
 */
#include "device_id.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "siphash.h"
#include "text.h"
#include "temp_folder.h"

using namespace kestovar::commands;
using kestovar::Failure;
using kestovar::Result;

namespace {

// Queries that answer only what a test sets.
MachineQueries no_queries() {
    // The base for tests that override single queries. The random UUID source is the real one, so
    // the last resort still works when nothing else answers.
    return {.hardware_query_name = "machine ID",
            .hardware_id = []() -> Result<std::string> {
                // The failure carries a text so that a test can find it again in the progress
                // line.
                return Failure{"not here", kestovar::commands::DeviceIdError::no_id};
            },
            .cpu_brand = [] { return std::optional<std::string>{}; },
            .os_version = [] { return std::optional<std::string>{}; },
            .first_disk_name = [] { return std::optional<std::string>{}; },
            .serial_number = [] { return std::optional<std::string>{}; },
            .hardware_uuids = [] { return std::vector<std::string>{}; },
            .random_uuid = &kestovar::helpers::random_uuid_v4};
}

// The fixed 4 is the UUID version, and [89ab] covers the variant bits 10 at the top of the fourth
// group.
const std::regex UUID_V4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

TEST(DeviceId, SipHashOfATextMatchesTheKnownValue) {
    // Reference values of SipHash-1-3 with a zero key over the text and 0xFF, across block boundaries.
    struct Case {
        const char* text;
        std::uint64_t hash;
    };
    // SipHash works on 8-byte blocks: "abcdefg" and its 0xFF fill exactly one, while "abc" leaves
    // a partial block.
    for (const auto& [text, hash] :
         {Case{"abc", 0xef09e0f4895a251dULL}, Case{"", 0x30406ea523c53defULL}, Case{"abcdefg", 0x2295ef44bd078ae9ULL},
          Case{"cpu-Apple M2|14.5", 0xe2d14eeda5b91b3bULL},
          Case{"cpu-Intel(R) Core(TM) i7-9750H CPU @ 2.60GHz|14.5|\"Macintosh HD\"|"
               "mac-serial-C02XYZ|mac-uuid-1A2B",
               0xcb09f428d0338085ULL}}) {
        EXPECT_EQ(siphash13_of_text(text), hash) << text;
    }
}

TEST(DeviceId, TheHardwareIdWinsAndNothingElseIsAsked) {
    auto queries = no_queries();
    queries.hardware_id = []() -> Result<std::string> { return "ABC-123"; };
    queries.cpu_brand = []() -> std::optional<std::string> {
        // Marks the test as failed if the processor is asked for although the hardware id is
        // already known.
        ADD_FAILURE() << "asked for the processor";
        return {};
    };
    std::ostringstream out;
    EXPECT_EQ(get_device_unique_id(queries, out), "hw-ABC-123");
    // Comparing the whole log also shows that no line of a later strategy was written.
    EXPECT_EQ(out.str(),
              "[Analytics] Starting device ID generation process\n"
              "[Analytics] Successfully generated hardware ID: hw-ABC-123\n");
}

TEST(DeviceId, SystemFactsAreJoinedAndHashed) {
    auto queries = no_queries();
    queries.cpu_brand = [] { return std::optional<std::string>{"Apple M2"}; };
    queries.os_version = [] { return std::optional<std::string>{"14.5"}; };
    std::ostringstream out;
    // The disk, serial number and UUID queries answer nothing and must leave no empty part between
    // the bars.
    const std::string joined = "cpu-Apple M2|14.5";
    std::ostringstream hash;
    // std::hex pads nothing, so a hash with leading zeros gives an id of fewer than 16 digits.
    hash << std::hex << siphash13_of_text(joined);
    EXPECT_EQ(get_device_unique_id(queries, out), "sys-" + hash.str());
    EXPECT_EQ(out.str(),
              "[Analytics] Starting device ID generation process\n"
              "[Analytics] Error getting machine ID: not here, trying alternative methods\n"
              "[Analytics] Trying system info strategy\n"
              "[Analytics] Adding CPU info: cpu-Apple M2\n"
              "[Analytics] Adding OS info: 14.5\n"
              "[Analytics] Combined system info: " +
                  joined +
                  "\n"
                  "[Analytics] Generated system-based device ID: sys-" +
                  hash.str() + "\n");

    // The disk name is joined in quotes with its own quotes and backslashes escaped: Mac "HD"\1
    // becomes "Mac \"HD\"\\1".
    queries.first_disk_name = [] { return std::optional<std::string>{"Mac \"HD\"\\1"}; };
    queries.serial_number = [] { return std::optional<std::string>{"C02X"}; };
    // Two UUIDs give two parts with their own mac-uuid- prefix, in the order answered.
    queries.hardware_uuids = [] { return std::vector<std::string>{"U1", "U2"}; };
    // Empties the stream, so that the search below sees the second run alone.
    out.str("");
    get_device_unique_id(queries, out);
    EXPECT_NE(out.str().find("Combined system info: cpu-Apple M2|14.5|\"Mac \\\"HD\\\"\\\\1\"|mac-serial-C02X|"
                             "mac-uuid-U1|mac-uuid-U2\n"),
              std::string::npos)
        << out.str();
}

TEST(DeviceId, WithoutAnyFactEachCallDrawsADifferentRandomId) {
    std::set<std::string> answers;
    for (int i = 0; i < 3; ++i) {
        std::ostringstream out;
        const std::string answer = get_device_unique_id(no_queries(), out);
        // ASSERT ends the test here, because substr(4) below throws on an answer shorter than four
        // characters.
        ASSERT_TRUE(answer.starts_with("gen-"));
        EXPECT_TRUE(std::regex_match(answer.substr(4), UUID_V4)) << answer;
        EXPECT_NE(out.str().find("[Analytics] All strategies failed, generating random UUID as last resort\n"
                                 "[Analytics] Generated fallback device ID: " +
                                 answer + "\n"),
                  std::string::npos);
        answers.insert(answer);
    }
    // A set drops duplicates, so three members mean that the three calls gave different ids.
    EXPECT_EQ(answers.size(), 3u);
}

TEST(DeviceId, MacToolOutputParsers) {
    EXPECT_EQ(parse_platform_uuid("  | {\n    \"IOPlatformUUID\" = \"1A2B-3C\"\n  }\n"), "1A2B-3C");
    EXPECT_EQ(parse_platform_uuid("\"IOPlatformUUID\" =\n"), "");
    EXPECT_EQ(parse_platform_uuid("nothing here"), std::nullopt);

    // The first line has the key but an unquoted value, so the parser must go on to the second;
    // the carriage return stays out of the answer.
    EXPECT_EQ(parse_serial_number("\"IOPlatformSerialNumber\" = x\r\n    \"IOPlatformSerialNumber\" = \"C02XYZ\"\r\n"),
              "C02XYZ");
    EXPECT_EQ(parse_serial_number("\"IOPlatformSerialNumber\"\n"), std::nullopt);

    // Spaces around the value are trimmed and none is needed after the colon; the last line has no
    // colon and is passed over.
    EXPECT_EQ(parse_hardware_uuids("Hardware:\n      Hardware UUID: AAA-1 \n  Hardware UUID:BBB\n  Hardware UUID\n"),
              (std::vector<std::string>{"AAA-1", "BBB"}));
}

TEST(DeviceId, MacQueriesRunTheToolsAndDropOutputThatIsNotUtf8) {
    std::vector<std::string> ran;
    const ProgramRunner runner = [&](const std::string& program, const std::vector<std::string>& arguments) {
        // Joins the program and its arguments into one line, which serves both to pick the answer
        // and to record the call.
        std::string line = program;
        for (const auto& argument : arguments) line += " " + argument;
        ran.push_back(line);
        // Output without the UUID key makes the hardware id fail, which sends the lookup on to the
        // system facts.
        if (line == "ioreg -rd1 -c IOPlatformExpertDevice") return std::optional<std::string>{"no uuid"};
        // The byte FF cannot occur in UTF-8, so this serial number must not reach the joined text.
        if (line == "ioreg -l") return std::optional<std::string>{"\"IOPlatformSerialNumber\" = \"S\xFF\"\n"};
        return std::optional<std::string>{"Hardware UUID: H-1\n"};
    };
    const auto none = [] { return std::optional<std::string>{}; };
    const auto queries = mac_machine_queries(runner, none, none, none);
    std::ostringstream out;
    const std::string answer = get_device_unique_id(queries, out);
    std::ostringstream hash;
    // With the serial number dropped, the UUID is the sole fact left to hash.
    hash << std::hex << siphash13_of_text("mac-uuid-H-1");
    EXPECT_EQ(answer, "sys-" + hash.str());
    // Fixes the order of the tools and that each ran once.
    EXPECT_EQ(ran, (std::vector<std::string>{"ioreg -rd1 -c IOPlatformExpertDevice", "ioreg -l",
                                             "system_profiler SPHardwareDataType"}));
}

TEST(DeviceId, LinuxUsesAnAppSpecificIdAndNeverTheMachineId) {
    const std::string machine_id = "0123456789abcdef0123456789abcdef";
    // The newline is how such a file ends; the id must be the same without it, as checked below.
    const auto id = app_specific_machine_id(machine_id + "\n");
    ASSERT_TRUE(id);
    EXPECT_TRUE(std::regex_match(*id, UUID_V4)) << *id;
    EXPECT_EQ(app_specific_machine_id(machine_id), id);
    EXPECT_NE(app_specific_machine_id("fedcba9876543210fedcba9876543210"), id);
    EXPECT_EQ(id->find("0123456789"), std::string::npos);
    EXPECT_EQ(app_specific_machine_id("not a machine id"), std::nullopt);

    const kestovar::testing::TempFolder temp_folder;
    const auto& folder = temp_folder.path();
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the queries read it.
    std::ofstream(folder / "machine-id") << machine_id << "\n";
    std::ofstream(folder / "cpuinfo") << "processor\t: 0\nmodel name\t: Test CPU 3000\n";
    // The proc line comes first but is not a disk; the answer expected below is /dev/vda1.
    std::ofstream(folder / "mounts") << "proc /proc proc rw 0 0\n/dev/vda1 / ext4 rw 0 0\n";
    std::ofstream(folder / "os-release") << "NAME=\"Debian\"\nVERSION_ID=\"12\"\n";
    std::ostringstream out;
    EXPECT_EQ(get_device_unique_id(linux_machine_queries(folder / "machine-id", folder, folder / "os-release"), out),
              "hw-" + *id);
    out.str("");
    // With no machine id file the lookup falls back to the facts: the model name, the 12 of
    // VERSION_ID without its quotes, and the quoted disk.
    const std::string answer =
        get_device_unique_id(linux_machine_queries(folder / "missing", folder, folder / "os-release"), out);
    EXPECT_NE(out.str().find("Combined system info: cpu-Test CPU 3000|12|\"/dev/vda1\"\n"), std::string::npos)
        << out.str();
    EXPECT_TRUE(answer.starts_with("sys-"));
}

TEST(DeviceId, WhyTheHardwareIdFailedIsInTheProgressLine) {
    const kestovar::testing::TempFolder temp_folder;
    const auto& folder = temp_folder.path();
    std::ofstream(folder / "machine-id") << "not a machine id\n";
    // Returns the second line of the log; the first just announces the start.
    const auto error_line = [](const MachineQueries& queries) {
        std::ostringstream out;
        get_device_unique_id(queries, out);
        std::istringstream lines(out.str());
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        return line;
    };
    // The last argument is a folder rather than an os-release file, which does not matter as the
    // error line comes before the system facts.
    EXPECT_EQ(error_line(linux_machine_queries(folder / "missing", folder, folder)),
              "[Analytics] Error getting machine ID: cannot read " + (folder / "missing").string() +
                  ", trying alternative methods");
    EXPECT_EQ(error_line(linux_machine_queries(folder / "machine-id", folder, folder)),
              "[Analytics] Error getting machine ID: no machine id in " + (folder / "machine-id").string() +
                  ", trying alternative methods");
    const auto none = [] { return std::optional<std::string>{}; };
    // An empty optional from a runner means that the program did not start, unlike no_uuid below,
    // which runs but prints nothing useful.
    const ProgramRunner not_started = [](const std::string&, const std::vector<std::string>&) {
        return std::optional<std::string>{};
    };
    EXPECT_EQ(error_line(mac_machine_queries(not_started, none, none, none)),
              "[Analytics] Error getting machine ID: ioreg could not be started, trying alternative methods");
    const ProgramRunner no_uuid = [](const std::string&, const std::vector<std::string>&) {
        return std::optional<std::string>{"no uuid"};
    };
    EXPECT_EQ(error_line(mac_machine_queries(no_uuid, none, none, none)),
              "[Analytics] Error getting machine ID: no IOPlatformUUID line found in the ioreg output, trying "
              "alternative methods");

    // The reason of each reaches the caller of the query.
    const std::pair<MachineQueries, std::error_code> reasons[] = {
        {linux_machine_queries(folder / "missing", folder, folder),
         std::make_error_code(std::errc::no_such_file_or_directory)},
        {linux_machine_queries(folder / "machine-id", folder, folder), DeviceIdError::no_id},
        {mac_machine_queries(not_started, none, none, none), DeviceIdError::tool_not_started},
        {mac_machine_queries(no_uuid, none, none, none), DeviceIdError::no_id},
    };
    // Asks the query directly, so the code is checked apart from the wording of the log; message()
    // tells which reason failed.
    for (const auto& [queries, code] : reasons) EXPECT_EQ(queries.hardware_id().code(), code) << code.message();
}
