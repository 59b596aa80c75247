#include "setup_hook.h"

#include "global_session.h"
#include "host_log.h"
#include "leftovers.h"
#include "menu.h"
#include "package_runs.h"

namespace kestovar::app {
namespace {

// What runs that ended during a save or an import left; once this run's session is held (reading the uuid
// waits for its file), so that nothing of this run is taken for a leftover.
void remove_leftovers_in_background(const std::filesystem::path& app_data,
                                    std::chrono::system_clock::time_point start) {
    kestovar::session::run_detached([app_data, start] {
        (void)kestovar::session::current_session_uuid();
        const auto removed = kestovar::session::remove_leftovers(app_data, start);
        const auto packages =
            kestovar::zip_utils::remove_killed_package_runs(app_data / kestovar::zip_utils::package_runs_folder_name);
        if (removed.part_files + removed.cut_off_imports + removed.unpacked_archives + packages == 0) return;
        kestovar::host_log::info("Removed what earlier runs left: " + std::to_string(removed.part_files) +
                                 " part files of saves, " + std::to_string(removed.cut_off_imports) +
                                 " projects of imports cut off, " + std::to_string(removed.unpacked_archives) +
                                 " folders of unpacked archives, " + std::to_string(packages) +
                                 " part files of packages");
    });
}

}  // namespace

Result<void> setup_hook(kestovar::shell::Shell& shell, const std::function<void(const std::string&)>& report_failure) {
    if (shell.folders().app_data.empty())
        return Failure{"the application data folder cannot be resolved", StartError::no_app_data_folder};
    kestovar::session::HANDLE.set(shell.folders().app_data);
    install_application_menu(shell);
    // Overlay title bar: the page draws its own bar. A failure here is cosmetic and ignored.
    if (kestovar::shell::MainWindow* window = shell.window()) window->use_page_title_bar();
    // The Session is stored before the page can ask for it; its file is written in the background.
    const auto start = std::chrono::system_clock::now();
    if (auto started = kestovar::session::initialize_global(start, kestovar::session::run_detached, report_failure);
        !started.ok())
        report_failure(started.error());
    remove_leftovers_in_background(shell.folders().app_data, start);
    return {};
}

}  // namespace kestovar::app
