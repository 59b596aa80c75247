/*
 * Produces a text that identifies the machine, falling back from a hardware id to a hash of system
 * facts and then to a random UUID. get_device_unique_id holds that order and takes its facts from
 * a MachineQueries, a set of callables, so the same logic serves macOS and Linux. The two factory
 * functions fill that set, one by running system tools and the other by reading files, and the
 * parsers turn their output into single values. The string views made by the line and piece
 * helpers point into the text they were given, so results are copied to std::string before that
 * text goes away.
 */
#include "device_id.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <sstream>

#include "file_io.h"
#include "json_texts.h"
#include "siphash.h"
#include "text.h"

namespace kestovar::commands {
namespace {

using ipc::quoted_text;

// This application's id for machine-id(5)'s application-specific ids; fixed forever.
constexpr std::array<unsigned char, 16> application_id = {0x39, 0xc6, 0x33, 0xd7, 0x45, 0xe1, 0x4d, 0xe0,
                                                          0x88, 0x12, 0x18, 0x64, 0xa1, 0x6e, 0xc3, 0x27};

// Strips the listed characters from both ends and leaves those in the middle. The result is a view
// of the same text.
std::string_view trim(std::string_view text, std::string_view characters) {
    while (!text.empty() && characters.find(text.front()) != std::string_view::npos) text.remove_prefix(1);
    while (!text.empty() && characters.find(text.back()) != std::string_view::npos) text.remove_suffix(1);
    return text;
}

constexpr std::string_view white_space = " \t\n\r\f\v";

// A final newline adds no empty last line: "a\nb\n" gives "a" and "b". Empty lines in between are
// kept, and a carriage return stays on its line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Keeps empty pieces, so positions can be relied on: "a::b" gives "a", "" and "b". Even empty text
// gives one piece.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// Has no leading zeros, so the length varies: 255 becomes "ff". The buffer fits the 16 digits of
// the largest value and the terminator.
std::string hex(std::uint64_t value) {
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%llx", static_cast<unsigned long long>(value));
    return text.data();
}

std::string uuid_text(const std::array<unsigned char, 16>& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give the usual groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::array<char, 3> pair{};
        std::snprintf(pair.data(), pair.size(), "%02x", bytes[i]);
        text += pair.data();
    }
    return text;
}

// Overwrites the version and variant bits and keeps the rest: 0xE7 in byte 6 becomes 0x47, and
// 0xC3 in byte 8 becomes 0x83.
void make_version4(std::array<unsigned char, 16>& bytes) {
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
}

// The value after "key:" (cpuinfo) or "key=" (os-release) on the first line that starts with key.
std::optional<std::string> keyed_value(std::string_view text, std::string_view key, char separator) {
    for (const auto line : lines_of(text)) {
        if (!line.starts_with(key)) continue;
        const size_t at = line.find(separator);
        if (at == std::string_view::npos) continue;
        // The prefix test alone would also accept a longer key, such as VERSION_ID_X for
        // VERSION_ID. Trimming allows for the tabs before the colon in cpuinfo.
        if (trim(line.substr(0, at), white_space) != key) continue;
        auto value = trim(line.substr(at + 1), white_space);
        // os-release values may be quoted: VERSION_ID="22.04" gives 22.04.
        if (separator == '=') value = trim(value, "\"'");
        return std::string(value);
    }
    return std::nullopt;
}

}  // namespace

// The prefix of the answer tells which strategy produced it: hw-, sys- or gen-. The first two
// repeat as long as the queries give the same answers; nothing is stored here to keep a gen-
// answer for the next call. Progress goes to out, including the identifiers themselves.
std::string get_device_unique_id(const MachineQueries& queries, std::ostream& out) {
    out << "[Analytics] Starting device ID generation process\n";
    const auto hardware = queries.hardware_id();
    if (hardware.ok()) {
        const std::string answer = "hw-" + hardware.value();
        out << "[Analytics] Successfully generated hardware ID: " << answer << '\n';
        return answer;
    }
    out << "[Analytics] Error getting " << queries.hardware_query_name << ": " << hardware.error()
        << ", trying alternative methods\n";

    out << "[Analytics] Trying system info strategy\n";
    // Each fact that can be found is added and absent ones are skipped, so one fact is enough for
    // this strategy.
    std::vector<std::string> facts;
    if (const auto brand = queries.cpu_brand()) {
        facts.push_back("cpu-" + *brand);
        out << "[Analytics] Adding CPU info: " << facts.back() << '\n';
    }
    if (const auto version = queries.os_version()) {
        facts.push_back(*version);
        out << "[Analytics] Adding OS info: " << *version << '\n';
    }
    if (const auto disk = queries.first_disk_name()) {
        facts.push_back(quoted_text(*disk));
        out << "[Analytics] Adding disk info: " << facts.back() << '\n';
    }
    if (const auto serial = queries.serial_number()) facts.push_back("mac-serial-" + *serial);
    for (const auto& uuid : queries.hardware_uuids()) facts.push_back("mac-uuid-" + uuid);

    if (!facts.empty()) {
        std::string joined;
        // The order of the facts and the bar between them are part of the hashed text. Changing a
        // prefix, the order or the separator would change the sys- id of existing machines.
        for (size_t i = 0; i < facts.size(); ++i) joined += (i == 0 ? "" : "|") + facts[i];
        out << "[Analytics] Combined system info: " << joined << '\n';
        const std::string answer = "sys-" + hex(siphash13_of_text(joined));
        out << "[Analytics] Generated system-based device ID: " << answer << '\n';
        return answer;
    }

    out << "[Analytics] All strategies failed, generating random UUID as last resort\n";
    const std::string answer = "gen-" + queries.random_uuid();
    out << "[Analytics] Generated fallback device ID: " << answer << '\n';
    return answer;
}

// Takes what follows the last equals sign on the first matching line: "IOPlatformUUID" = "ABC"
// gives ABC. Without an equals sign the whole trimmed line is the answer.
std::optional<std::string> parse_platform_uuid(std::string_view ioreg_output) {
    for (const auto line : lines_of(ioreg_output)) {
        if (line.find("IOPlatformUUID") == std::string_view::npos) continue;
        const size_t equals = line.rfind('=');
        const auto value = equals == std::string_view::npos ? line : line.substr(equals + 1);
        return std::string(trim(value, std::string(white_space) + "\""));
    }
    return std::nullopt;
}

// Finds the value by counting quotes. In "IOPlatformSerialNumber" = "C02" the pieces are an empty
// one, the key, the equals sign with its spaces, and then C02 at index 3.
std::optional<std::string> parse_serial_number(std::string_view ioreg_listing) {
    for (auto line : lines_of(ioreg_listing)) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find("IOPlatformSerialNumber") == std::string_view::npos) continue;
        const auto pieces = split(line, '"');
        // A matching line with too few quotes is passed over and the search goes on.
        if (pieces.size() >= 4) return std::string(pieces[3]);
    }
    return std::nullopt;
}

// Collects the value of each matching line, in report order: "Hardware UUID: ABC" gives ABC. No
// match gives an empty list, which adds no facts.
std::vector<std::string> parse_hardware_uuids(std::string_view report) {
    std::vector<std::string> uuids;
    for (const auto line : lines_of(report)) {
        if (line.find("Hardware UUID") == std::string_view::npos) continue;
        const auto pieces = split(line, ':');
        if (pieces.size() >= 2) uuids.emplace_back(trim(pieces[1], white_space));
    }
    return uuids;
}

// Nothing is run here; the tools start when a query is called. The lambdas hold their own copies
// of run, so the returned set may outlive this call.
MachineQueries mac_machine_queries(ProgramRunner run, std::function<std::optional<std::string>()> cpu_brand,
                                   std::function<std::optional<std::string>()> os_version,
                                   std::function<std::optional<std::string>()> first_disk_name) {
    // For the supplementary facts, output that is not valid UTF-8 counts as no output, so such a
    // fact is left out.
    const auto valid_output = [run](const std::string& program, const std::vector<std::string>& arguments) {
        auto output = run(program, arguments);
        if (output && !kestovar::helpers::is_valid_utf8(*output)) output.reset();
        return output;
    };
    return {
        .hardware_query_name = "machine ID",
        .hardware_id = [run]() -> Result<std::string> {
            const auto output = run("ioreg", {"-rd1", "-c", "IOPlatformExpertDevice"});
            if (!output) return Failure{"ioreg could not be started", DeviceIdError::tool_not_started};
            // Unlike the facts above, the id is still sought when the output has invalid bytes,
            // after a conversion to valid UTF-8. The parser returns its own string, so the
            // temporary text may end with this statement.
            auto id = parse_platform_uuid(kestovar::helpers::to_valid_utf8(*output));
            if (!id) return Failure{"no IOPlatformUUID line found in the ioreg output", DeviceIdError::no_id};
            return std::move(*id);
        },
        .cpu_brand = std::move(cpu_brand),
        .os_version = std::move(os_version),
        .first_disk_name = std::move(first_disk_name),
        .serial_number = [valid_output]() -> std::optional<std::string> {
            const auto output = valid_output("ioreg", {"-l"});
            return output ? parse_serial_number(*output) : std::nullopt;
        },
        .hardware_uuids = [valid_output]() -> std::vector<std::string> {
            const auto output = valid_output("system_profiler", {"SPHardwareDataType"});
            return output ? parse_hardware_uuids(*output) : std::vector<std::string>{};
        },
        .random_uuid = &kestovar::helpers::random_uuid_v4,
    };
}

// Derives an id for this application from the machine id by HMAC-SHA256, so the machine id itself
// does not appear in the answer. The same machine id gives the same result each time. The machine
// id is the key and application_id the message; swapping them would change the ids.
std::optional<std::string> app_specific_machine_id(std::string_view machine_id_text) {
    const auto text = trim(machine_id_text, white_space);
    // Sixteen bytes written as hexadecimal digits, without dashes. An empty or shorter file is
    // refused here.
    if (text.size() != 32) return std::nullopt;
    std::array<unsigned char, 16> machine_id{};
    for (size_t i = 0; i < machine_id.size(); ++i) {
        unsigned value = 0;
        if (std::sscanf(std::string(text.substr(2 * i, 2)).c_str(), "%2x", &value) != 1) return std::nullopt;
        machine_id[i] = static_cast<unsigned char>(value);
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned digest_size = 0;
    if (HMAC(EVP_sha256(), machine_id.data(), static_cast<int>(machine_id.size()), application_id.data(),
             application_id.size(), digest.data(), &digest_size) == nullptr) {
        return std::nullopt;
    }
    std::array<unsigned char, 16> id{};
    // SHA-256 yields 32 bytes, of which the first 16 form the id.
    std::copy_n(digest.begin(), id.size(), id.begin());
    make_version4(id);
    return uuid_text(id);
}

// The paths are captured by value and the files are read anew at each query. The serial number and
// hardware UUID queries answer nothing, so they add no facts on Linux.
MachineQueries linux_machine_queries(std::filesystem::path machine_id_file, std::filesystem::path proc_folder,
                                     std::filesystem::path os_release_file) {
    return {
        .hardware_query_name = "machine ID",
        .hardware_id = [machine_id_file]() -> Result<std::string> {
            const auto text = helpers::read_file(machine_id_file);
            if (!text.ok()) return Failure{"cannot read " + machine_id_file.string(), text.code()};
            auto id = app_specific_machine_id(text.value());
            // A readable file with unusable content gets its own error code, while a failed read
            // passes on the code of the read.
            if (!id) return Failure{"no machine id in " + machine_id_file.string(), DeviceIdError::no_id};
            return std::move(*id);
        },
        .cpu_brand = [proc_folder]() -> std::optional<std::string> {
            const auto text = helpers::read_file(proc_folder / "cpuinfo");
            return text.ok() ? keyed_value(text.value(), "model name", ':') : std::nullopt;
        },
        .os_version = [os_release_file]() -> std::optional<std::string> {
            const auto text = helpers::read_file(os_release_file);
            auto version = text.ok() ? keyed_value(text.value(), "VERSION_ID", '=') : std::nullopt;
            if (version && !kestovar::helpers::is_valid_utf8(*version)) version.reset();
            return version;
        },
        .first_disk_name = [proc_folder]() -> std::optional<std::string> {
            const auto text = helpers::read_file(proc_folder / "mounts");
            if (!text.ok()) return std::nullopt;
            for (const auto line : lines_of(text.value())) {
                // The first mount whose source is a device stands for the disk: "/dev/sda1 / ext4
                // rw" gives "/dev/sda1". Mounts such as proc or tmpfs are skipped.
                if (line.starts_with("/dev/")) return kestovar::helpers::to_valid_utf8(line.substr(0, line.find(' ')));
            }
            return std::nullopt;
        },
        .serial_number = [] { return std::optional<std::string>{}; },
        .hardware_uuids = [] { return std::vector<std::string>{}; },
        .random_uuid = &kestovar::helpers::random_uuid_v4,
    };
}

// Selects the Linux set with the default paths of its declaration.
MachineQueries this_machine_queries() { return linux_machine_queries(); }

}  // namespace kestovar::commands
