// A small program that uses the crash reporter the way the host does; the crash tests run it.
//   crash_test_program segv|segv-at-start|overflow|exit|fatal     (KESTOVAR_TEST_DSN names the test's service)
#include "client.h"
#include "crash_reporter.h"
#include "fatal_error.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <variant>

namespace cr = kestovar::crash_report;

[[gnu::noinline]] void crash_here(volatile int* target) { *target = 42; }

// Recurses until the thread's stack runs out; the limit is never reached.
[[gnu::noinline]] int overflow_stack(long depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth == std::numeric_limits<long>::max()) return 0;
    return overflow_stack(depth + 1) + frame[0];
}

int main(int argc, char** argv) {
    const char* dsn = std::getenv("KESTOVAR_TEST_DSN");
    auto options = cr::host_client_options(dsn ? dsn : "");
    options.session_tracking = !cr::is_crash_handler_invocation(argc, argv);
    cr::Client client(options);
    cr::install_fatal_error_handler(client);
    if (auto code = cr::run_crash_handler_if_requested(argc, argv, client)) return *code;

    auto started = cr::start_crash_reporter(client);
    const std::string mode = argc > 1 ? argv[1] : "";
    // Before the handling process can have loaded: the crash waits for it.
    if (mode == "segv-at-start") crash_here(nullptr);
    if (!started.ok()) {
        std::fprintf(stderr, "no crash reporter: %s\n", started.error().c_str());
        return 3;
    }
    std::printf("handler %d\n", static_cast<int>(started.value()->handler_pid()));
    std::fflush(stdout);

    if (mode == "exit") std::_Exit(0);  // as the window shell ends the process: no destructors
    if (mode == "fatal") cr::exit_with_fatal_error(&client, "unable to run the application: test failure");
    if (mode == "segv") {
        std::thread sleeper([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        crash_here(nullptr);
        sleeper.join();
    }
    if (mode == "overflow") {
        std::thread worker([] { std::printf("%d\n", overflow_stack(0)); });
        worker.join();
    }
    return 4;
}
