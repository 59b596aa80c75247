/*
 * Starts the host: settings, crash reporting, GTK, the application description, the shell and then
 * its event loop. The order matters, because a run as the crash-handling process must leave main
 * before GTK is touched. The client, the reporter and the shell are static, so handlers and
 * background tasks can refer to them beyond the scope of a block. A missing display, a failed
 * description or a shell that cannot run is reported through the client and ends the process.
 */
#include "app_description.h"
#include "builder.h"
#include "client.h"
#include "crash_reporter.h"
#include "fatal_error.h"
#include "run_settings.h"
#include "shell.h"
#include "start_error.h"
#include "startup_steps.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace crash_report = kestovar::crash_report;

// The description is built on a thread of its own with an 8 MiB stack.
kestovar::AppDescription build_description_on_context_thread(crash_report::Client& client) {
    using Built = std::optional<kestovar::Result<kestovar::AppDescription>>;
    Built built;  // set once the thread has run
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // takes; the result travels through the `data` pointer to `built`.
    const int created = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto& result = *static_cast<Built*>(data);
            // An exception must not leave a thread's start function, so it is carried back as a
            // Failure.
            try {
                result.emplace(kestovar::build_app_description());
            } catch (const std::exception& error) {
                result.emplace(kestovar::Failure{error.what(), kestovar::app::StartError::description_failed});
            }
            return nullptr;
        },
        &built);
    pthread_attr_destroy(&attributes);
    // pthread_create returns its error number instead of setting errno.
    if (created != 0)
        crash_report::exit_with_fatal_error(
            &client, std::string("unable to create thread with 8MiB stack: ") + std::strerror(created));
    // The thread writes into `built` on this stack, so it must end before `built` is read or this
    // function returns.
    pthread_join(thread, nullptr);
    if (!built->ok()) {
        crash_report::report_fatal_error(&client, built->error());
        std::fprintf(stderr, "the generated application context failed during its creation\n");
        // _Exit runs no static destructors or atexit handlers.
        std::_Exit(crash_report::fatal_exit_code);
    }
    return std::move(*built).value();
}

}  // namespace

int main(int argc, char** argv) {
    using kestovar::shell::mark_startup_step;
    mark_startup_step("main");
    const kestovar::app::RunSettings settings = kestovar::app::read_run_settings();

    // The crash-report client comes first: the crash-handling process is this executable again and
    // needs its own client, and nothing of the window shell may run before it.
    auto options = crash_report::host_client_options(settings.crash_report_dsn);
    // Off in the crash-handling process, so that second run of the executable does not track a
    // session of its own.
    options.session_tracking = !crash_report::is_crash_handler_invocation(argc, argv);
    static crash_report::Client client(options);
    crash_report::install_fatal_error_handler(client);
    // A normal run gets no code here and goes on.
    if (auto code = crash_report::run_crash_handler_if_requested(argc, argv, client)) return *code;
    mark_startup_step("crash-report client");
    static auto reporter = crash_report::start_crash_reporter(client);  // without it the host runs on
    mark_startup_step("crash reporter");

    kestovar::shell::ShellOptions shell_options;
    shell_options.test_hooks = settings.test_hooks;
    // The arguments are copied before gtk_init_check, which removes the GTK options it recognises
    // from argv. The program name is kept as well but not compared with the flag.
    for (int i = 0; i < argc; ++i) {
        shell_options.arguments.emplace_back(argv[i]);
        if (i > 0 && std::strcmp(argv[i], "--automation") == 0) shell_options.automation = true;
    }
    kestovar::shell::ShellBuilder builder = kestovar::app::get_app_builder({}, client, settings);
    mark_startup_step("builder");

    // Unlike gtk_init, this returns false when there is no display, which leaves time to report
    // the failure.
    if (!gtk_init_check(&argc, &argv))
        crash_report::exit_with_fatal_error(&client, "the application cannot run: no display");
    mark_startup_step("gtk");
    kestovar::AppDescription description = build_description_on_context_thread(client);
    // Must precede the move into the shell: the updater plugin's setup reads this entry with at(),
    // which throws when it is absent.
    description.config.plugins["updater"] = kestovar::app::updater_entry_for_run(settings);
    // Copied out because the next statement moves `description`, and the order in which its
    // arguments are evaluated is not fixed.
    const std::string identifier = description.config.identifier;
    mark_startup_step("description");
    static kestovar::shell::Shell shell(std::move(description), kestovar::shell::resolve_folders(identifier),
                                        std::move(shell_options), std::move(builder));
    mark_startup_step("shell");
    const auto ran = kestovar::shell::run(shell);
    if (!ran.ok()) crash_report::exit_with_fatal_error(&client, "the application cannot run: " + ran.error());
    // The shell ends the process from its event loop; background work may still hold the shell.
    std::fflush(nullptr);
    std::_Exit(ran.value());
}
