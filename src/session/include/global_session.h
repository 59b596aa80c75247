#pragma once

#include "session.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace kestovar::session {

// Why this run's Session is not recorded, beside EILSEQ for a folder path that is not UTF-8.
enum class SessionError {
    no_app_data_folder = 1,  // HANDLE is not set
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(SessionError reason) {
    switch (reason) {
        case SessionError::no_app_data_folder:
            return "the application data folder is not known";
    }
    return {};
}

}  // namespace kestovar::session

KESTOVAR_REASONS(kestovar::session, SessionError, "session")

namespace kestovar::session {

// Write-once path of the application data folder: the setup hook sets it before the session task.
class AppDataHandle {
public:
    // False, and the first path kept, when it was already set.
    bool set(std::filesystem::path folder);
    std::optional<std::filesystem::path> get() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> folder_;
};

extern constinit AppDataHandle HANDLE;

// Holds this run's Session. It is stored before its file is written, and readers of the uuid wait
// until that write has ended, so an answered uuid always has its file on disk (unless the write failed).
class SessionSlot {
public:
    // Replaces what the slot held; the file of the new Session is marked as being written.
    void store_pending(Session session);
    // The file write has ended, well or not.
    void mark_written();
    // The stored uuid once its file write has ended; nothing when no Session is stored.
    std::optional<std::string> uuid() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable written_;
    std::optional<Session> session_;
    bool writing_ = false;
};

// Process-wide, created on first use, empty until the session task stores this run's Session.
SessionSlot& GLOBAL_SESSION();

// What `get_session_uuid` answers: this run's uuid, or nothing before a Session is stored.
std::optional<std::string> current_session_uuid();

using BackgroundRunner = std::function<void(std::function<void()>)>;
using FailureReport = std::function<void(const std::string&)>;

// Runs the work on a detached thread of its own.
void run_detached(std::function<void()> work);
// Writes the failure to the host log as an error.
void report_to_host_log(const std::string& message);

// Makes this run's Session and stores it in the slot at once, on the calling thread, then writes its
// file through `run_in_background`. Failures of the write go to `report`; a failed write keeps the stored
// Session. Fails, storing nothing, when the folder's path is not valid UTF-8 (EILSEQ). The slot must outlive
// the background work.
Result<void> start_session(SessionSlot& slot, const std::filesystem::path& app_data_folder,
                           std::chrono::system_clock::time_point now, const BackgroundRunner& run_in_background,
                           const FailureReport& report);

// The session task, started by the setup hook on the main thread before the page can send a command:
// start_session on GLOBAL_SESSION with the folder of HANDLE. Fails with SessionError::no_app_data_folder
// when HANDLE is not set.
Result<void> initialize_global(std::chrono::system_clock::time_point now,
                               const BackgroundRunner& run_in_background = run_detached,
                               const FailureReport& report = report_to_host_log);

}  // namespace kestovar::session
