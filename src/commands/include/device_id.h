#pragma once

#include "result.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestovar::commands {

// Why the hardware id is not there, beside the errno of a file that cannot be read.
enum class DeviceIdError {
    tool_not_started = 1,  // the program that tells it could not be started
    no_id,                 // what it answered holds no id
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(DeviceIdError reason) {
    switch (reason) {
        case DeviceIdError::tool_not_started:
            return "the program that tells the device id could not be started";
        case DeviceIdError::no_id:
            return "what the program answered holds no id";
    }
    return {};
}

}  // namespace kestovar::commands

KESTOVAR_REASONS(kestovar::commands, DeviceIdError, "device id")

namespace kestovar::commands {

// What the three identifier strategies ask of the machine; a query that cannot answer
// gives nothing and only leaves its fact out.
struct MachineQueries {
    std::string hardware_query_name;  // named in the error line of the first strategy
    std::function<Result<std::string>()> hardware_id;
    std::function<std::optional<std::string>()> cpu_brand;
    std::function<std::optional<std::string>()> os_version;
    std::function<std::optional<std::string>()> first_disk_name;
    std::function<std::optional<std::string>()> serial_number;
    std::function<std::vector<std::string>()> hardware_uuids;
    std::function<std::string()> random_uuid;
};

// "hw-" + the hardware id, else "sys-" + the hash of the system facts, else "gen-" + a
// random UUID. Progress lines go to `out`.
std::string get_device_unique_id(const MachineQueries& queries, std::ostream& out);

// Parsers of the macOS tools' output.
// `ioreg -rd1 -c IOPlatformExpertDevice`: the value after the last "=" of the first
// line naming IOPlatformUUID, without quotes and white space.
std::optional<std::string> parse_platform_uuid(std::string_view ioreg_output);
// `ioreg -l`: the fourth quote-separated piece of the first fitting IOPlatformSerialNumber line.
std::optional<std::string> parse_serial_number(std::string_view ioreg_listing);
// `system_profiler SPHardwareDataType`: every "Hardware UUID" line's second ":" piece.
std::vector<std::string> parse_hardware_uuids(std::string_view report);

// Runs a program with arguments, answering its standard output, or nothing when it
// could not be started.
using ProgramRunner = std::function<std::optional<std::string>(const std::string&, const std::vector<std::string>&)>;

// macOS: the tools above through `run`; the system facts come from the caller.
MachineQueries mac_machine_queries(ProgramRunner run, std::function<std::optional<std::string>()> cpu_brand,
                                   std::function<std::optional<std::string>()> os_version,
                                   std::function<std::optional<std::string>()> first_disk_name);

// Linux: the hardware id is an application-specific id keyed by the machine id (as
// machine-id(5) asks), never the machine id itself.
MachineQueries linux_machine_queries(std::filesystem::path machine_id_file = "/etc/machine-id",
                                     std::filesystem::path proc_folder = "/proc",
                                     std::filesystem::path os_release_file = "/etc/os-release");

// The machine id turned into this application's own UUID: HMAC-SHA256 keyed with the
// 128-bit machine id over the application's id, shaped as a version-4 UUID.
std::optional<std::string> app_specific_machine_id(std::string_view machine_id_text);

MachineQueries this_machine_queries();

}  // namespace kestovar::commands
