/*
 * Makes the record of one run and stores it as JSON in a folder named after its uuid. Conversion
 * to text is separate from writing, so a caller can learn that the record cannot be expressed as
 * JSON before anything touches the disk.
 */
#include "session.h"

#include "text.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace kestovar::session {

Session make_session(const std::filesystem::path& app_data_folder, std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The date takes ten characters and a terminating null, as in "2024-03-09".
    char date[16];
    const std::size_t length = std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return Session{helpers::random_uuid_v4(), std::string(date, length), false, app_data_folder.string()};
}

Result<std::string> session_json(const Session& session) {
    // ordered_json keeps the order of insertion; plain json would sort the keys and put
    // "app_data_path" first.
    const nlohmann::ordered_json record = {
        {"uuid", session.uuid},
        {"date", session.date},
        {"changed", session.changed},
        {"app_data_path", session.app_data_path},
    };
    try {
        return record.dump(2);
    } catch (const nlohmann::json::type_error& refused) {
        // The writer refuses text that is not UTF-8.
        return Failure{refused.what(), std::make_error_code(std::errc::illegal_byte_sequence)};
    }
}

std::filesystem::path session_file_path(const std::filesystem::path& app_data_folder, const std::string& uuid) {
    return app_data_folder / "Sessions" / uuid / "session.json";
}

Result<void> write_session_file(const std::filesystem::path& file, const std::string& text) {
    std::error_code error;
    // A folder that already exists is not an error here.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return Failure{"cannot create the session folder " + file.parent_path().string() + ": " + error.message(),
                       error};
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return errno_failure(errno, "cannot create " + file.string() + ": " + std::strerror(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the test below;
    // left to the destructor, it would go unnoticed.
    out.close();
    if (!out) return errno_failure(errno, "cannot write " + file.string() + ": " + std::strerror(errno));
    return {};
}

}  // namespace kestovar::session
