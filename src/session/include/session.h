#pragma once

#include "result.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace kestovar::session {

// The host's record of one run; its members in this order are also their order in "session.json".
struct Session {
    std::string uuid;  // random version 4, hyphenated, lower case
    std::string date;  // local "%Y-%m-%d" when the record was made
    bool changed = false;
    std::string app_data_path;  // the application data folder

    bool operator==(const Session&) const = default;
};

// This run's record: a fresh uuid, the local date of `now`, changed false.
Session make_session(const std::filesystem::path& app_data_folder, std::chrono::system_clock::time_point now);

// The text of "session.json": the four members in order, two-space indentation, no final line feed.
// Fails with EILSEQ and the JSON writer's text when a text member is not valid UTF-8.
Result<std::string> session_json(const Session& session);

// "<application data>/Sessions/<uuid>/session.json"
std::filesystem::path session_file_path(const std::filesystem::path& app_data_folder, const std::string& uuid);

// Creates the file's folder with its parents, then creates or empties the file and writes the text.
Result<void> write_session_file(const std::filesystem::path& file, const std::string& text);

}  // namespace kestovar::session
