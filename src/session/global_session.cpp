#include "global_session.h"

#include "host_log.h"
#include "leftovers.h"

#include <system_error>
#include <thread>

namespace kestovar::session {

constinit AppDataHandle HANDLE;

bool AppDataHandle::set(std::filesystem::path folder) {
    const std::lock_guard lock(mutex_);
    if (folder_) {
        return false;
    }
    folder_ = std::move(folder);
    return true;
}

std::optional<std::filesystem::path> AppDataHandle::get() const {
    const std::lock_guard lock(mutex_);
    return folder_;
}

void SessionSlot::store_pending(Session session) {
    const std::lock_guard lock(mutex_);
    session_ = std::move(session);
    writing_ = true;
}

void SessionSlot::mark_written() {
    const std::lock_guard lock(mutex_);
    writing_ = false;
    // Under the lock: a woken reader cannot return, and drop the slot, before this call is done with it.
    written_.notify_all();
}

std::optional<std::string> SessionSlot::uuid() const {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return !writing_; });
    if (!session_) {
        return std::nullopt;
    }
    return session_->uuid;
}

SessionSlot& GLOBAL_SESSION() {
    static SessionSlot slot;
    return slot;
}

std::optional<std::string> current_session_uuid() { return GLOBAL_SESSION().uuid(); }

void run_detached(std::function<void()> work) { std::thread(std::move(work)).detach(); }

void report_to_host_log(const std::string& message) { host_log::error(message); }

Result<void> start_session(SessionSlot& slot, const std::filesystem::path& app_data_folder,
                           std::chrono::system_clock::time_point now, const BackgroundRunner& run_in_background,
                           const FailureReport& report) {
    Session session = make_session(app_data_folder, now);
    Result<std::string> text = session_json(session);
    if (!text.ok())
        return Failure{"The session cannot be recorded: the application data folder's path is not valid UTF-8",
                       text.code()};
    const std::filesystem::path file = session_file_path(app_data_folder, session.uuid);
    slot.store_pending(std::move(session));
    try {
        run_in_background([&slot, file, text = std::move(text).value(), report] {
            if (auto written = write_session_file(file, text); !written.ok()) {
                report("Failed to write the session file: " + written.error());
            } else {
                // Before the page can learn the uuid. A lock not taken is not reported, as before: another
                // instance started meanwhile may then take this session's imports for leftovers.
                (void)hold_session_folder(file.parent_path());
            }
            slot.mark_written();
        });
    } catch (const std::system_error& failure) {
        // No thread for the write: readers must not wait for it, and the stored uuid stays this run's.
        report(std::string("Failed to write the session file: cannot start the write: ") + failure.what());
        slot.mark_written();
    }
    return {};
}

Result<void> initialize_global(std::chrono::system_clock::time_point now, const BackgroundRunner& run_in_background,
                               const FailureReport& report) {
    const std::optional<std::filesystem::path> folder = HANDLE.get();
    if (!folder)
        return Failure{"The session cannot be recorded: the application data folder is not known",
                       SessionError::no_app_data_folder};
    return start_session(GLOBAL_SESSION(), *folder, now, run_in_background, report);
}

}  // namespace kestovar::session
