#include "envelope_reading.h"
#include "local_http_server.h"
#include "minidump_reader.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

using kestovar::testing::HttpRequest;
using kestovar::testing::HttpResponse;
using kestovar::testing::LocalHttpServer;
using namespace std::chrono_literals;

struct ProgramRun {
    int status = 0;
    std::string output;
};

// Runs the test program with the service's address and gives its wait status and standard output.
ProgramRun run_program(const std::vector<std::string>& arguments, const std::string& dsn) {
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<std::string> environment = {"KESTOVAR_TEST_DSN=" + dsn};
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp, argv;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), CRASH_TEST_PROGRAM);
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, CRASH_TEST_PROGRAM, &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    ProgramRun run;
    char buffer[256];
    ssize_t got;
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(pipe_fds[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

pid_t handler_pid(const std::string& output) {
    int pid = 0;
    std::sscanf(output.c_str(), "handler %d", &pid);
    return pid;
}

bool process_gone(pid_t pid, std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        if (kill(pid, 0) != 0) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

class CrashHandling : public ::testing::Test {
protected:
    LocalHttpServer server{[](const HttpRequest&) { return HttpResponse{200, "{}"}; }};
    std::string dsn() const {
        return "http://0123456789abcdef0123456789abcdef@127.0.0.1:" + std::to_string(server.port()) + "/1";
    }

    std::vector<std::string> bodies() const {
        std::vector<std::string> all;
        for (const auto& request : server.requests()) all.push_back(request.body);
        return all;
    }

    std::vector<kestovar::crash_report::EnvelopeItem> wait_for_items(const std::string& type) const {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            auto items = kestovar::testing::items_of_type(bodies(), type);
            if (!items.empty()) return items;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // The one minidump the service got from a run that ended in SIGSEGV; nothing when there is not exactly one.
    std::optional<kestovar::testing::Minidump> segfault_dump(const ProgramRun& run) const {
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV) << "status " << run.status;
        const auto attachments = wait_for_items("attachment");
        EXPECT_EQ(attachments.size(), 1u);
        if (attachments.size() != 1) return std::nullopt;
        auto dump = kestovar::testing::MinidumpReader(attachments[0].payload).read();
        EXPECT_EQ(dump.exception_code, static_cast<std::uint32_t>(SIGSEGV));
        return dump;
    }
};

TEST_F(CrashHandling, ASegmentationFaultReachesTheServiceWithAReadableMinidump) {
    const ProgramRun run = run_program({"segv"}, dsn());
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
    EXPECT_EQ(WTERMSIG(run.status), SIGSEGV);
    const pid_t handler = handler_pid(run.output);
    ASSERT_GT(handler, 0);

    const auto attachments = wait_for_items("attachment");
    ASSERT_EQ(attachments.size(), 1u);
    EXPECT_EQ(attachments[0].header["attachment_type"], "event.minidump");
    const auto events = kestovar::testing::items_of_type(bodies(), "event");
    ASSERT_EQ(events.size(), 1u);
    const auto event = nlohmann::json::parse(events[0].payload);
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["release"], "app@1.0.8");
    EXPECT_EQ(event["exception"]["values"][0]["type"], "SIGSEGV");
    EXPECT_FALSE(event.contains("server_name"));

    const std::string& bytes = attachments[0].payload;
    const auto dump = kestovar::testing::MinidumpReader(bytes).read();
    EXPECT_EQ(dump.signature, 0x504d444du);
    EXPECT_EQ(dump.stream_count, dump.directory.size());
    for (const auto& [type, location] : dump.directory) {
        EXPECT_LE(static_cast<std::uint64_t>(location.second) + location.first, bytes.size()) << "stream " << type;
    }
    EXPECT_EQ(dump.architecture, 9);     // x86-64
    ASSERT_GE(dump.threads.size(), 2u);  // the crashing thread and the sleeper
    EXPECT_EQ(dump.threads[0].id, dump.exception_thread);
    EXPECT_EQ(dump.exception_code, static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_NE(dump.crash_rip, 0u);
    for (const auto& thread : dump.threads) {
        EXPECT_GT(thread.stack_size, 0u) << "thread " << thread.id;
        EXPECT_EQ(thread.context_size, 1232u);
    }
    const std::string executable = std::filesystem::canonical(CRASH_TEST_PROGRAM).string();
    bool names_executable = false;
    for (const auto& module : dump.modules) names_executable |= module.name == executable;
    EXPECT_TRUE(names_executable) << "no module " << executable;
    bool crash_in_executable = false;
    for (const auto& module : dump.modules) {
        if (module.name == executable)
            crash_in_executable |= dump.crash_rip >= module.base && dump.crash_rip < module.base + module.size;
    }
    EXPECT_TRUE(crash_in_executable);

    const auto sessions = wait_for_items("session");
    bool crashed = false;
    for (const auto& item : kestovar::testing::items_of_type(bodies(), "session")) {
        crashed |= nlohmann::json::parse(item.payload)["status"] == "crashed";
    }
    EXPECT_TRUE(crashed);
    EXPECT_TRUE(process_gone(handler, 10s));
}

TEST_F(CrashHandling, ACrashBeforeTheHandlerHasLoadedIsStillReported) {
    const ProgramRun run = run_program({"segv-at-start"}, dsn());
    const auto dump = segfault_dump(run);
    ASSERT_TRUE(dump);
    EXPECT_NE(dump->crash_rip, 0u);
    const auto events = kestovar::testing::items_of_type(bodies(), "event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(events[0].payload)["exception"]["values"][0]["type"], "SIGSEGV");
}

TEST_F(CrashHandling, AStackOverflowOnAnotherThreadThanTheMainOneIsCaptured) {
    const ProgramRun run = run_program({"overflow"}, dsn());
    const auto dump = segfault_dump(run);
    ASSERT_TRUE(dump);
    ASSERT_GE(dump->threads.size(), 2u);
    EXPECT_EQ(dump->threads[0].id, dump->exception_thread);
    EXPECT_NE(dump->exception_thread, static_cast<std::uint32_t>(handler_pid(run.output)));
}

TEST_F(CrashHandling, TheHandlerEndsWhenTheHostEndsNormally) {
    const ProgramRun run = run_program({"exit"}, dsn());
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    const pid_t handler = handler_pid(run.output);
    ASSERT_GT(handler, 0);
    EXPECT_TRUE(process_gone(handler, 5s));
    EXPECT_TRUE(kestovar::testing::items_of_type(bodies(), "attachment").empty());
}

TEST_F(CrashHandling, AFatalErrorExitsWith101AfterOneEvent) {
    const ProgramRun run = run_program({"fatal"}, dsn());
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 101);
    const auto events = kestovar::testing::items_of_type(bodies(), "event");
    ASSERT_EQ(events.size(), 1u);
    const auto event = nlohmann::json::parse(events[0].payload);
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "unable to run the application: test failure");
}

TEST_F(CrashHandling, StartedAsAHandlerWithoutAHostItRefusesAndOpensNothing) {
    const ProgramRun run = run_program({"--kestovar-crash-handler", "not-a-socket"}, dsn());
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 2);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
