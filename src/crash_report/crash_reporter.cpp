#include "crash_reporter.h"

#include "minidump_writer.h"
#include "process_snapshot.h"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace kestovar::crash_report {

namespace {

constexpr std::uint32_t crash_message_magic = 0x4b435231;  // "KCR1"
constexpr char done_byte = 'D';
// The crashing host waits this long for its dump to be taken before it dies anyway.
constexpr int dump_timeout_ms = 20000;
// The dump is sent after the host has died; nothing waits on the handler then, so it may take its time.
constexpr std::chrono::seconds upload_timeout{30};
constexpr std::array handled_signals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// What the crashing thread sends from its signal handler; plain data only.
struct CrashMessage {
    std::uint32_t magic;
    std::int32_t signo;
    std::int32_t code;
    std::int32_t tid;
    std::uint64_t address;
    user_regs_struct regs;
    user_fpregs_struct fpregs;
};

// State the signal handler reads; set before the handlers are installed.
int crash_socket = -1;
std::atomic<bool> crash_in_progress{false};
struct sigaction previous_actions[handled_signals.size()];
std::vector<char> alternate_stack;

void restore_previous_actions() {
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i], &previous_actions[i], nullptr);
}

void copy_registers(const ucontext_t& context, CrashMessage& message) {
    const greg_t* g = context.uc_mcontext.gregs;
    auto& r = message.regs;
    r.r8 = g[REG_R8], r.r9 = g[REG_R9], r.r10 = g[REG_R10], r.r11 = g[REG_R11];
    r.r12 = g[REG_R12], r.r13 = g[REG_R13], r.r14 = g[REG_R14], r.r15 = g[REG_R15];
    r.rdi = g[REG_RDI], r.rsi = g[REG_RSI], r.rbp = g[REG_RBP], r.rbx = g[REG_RBX];
    r.rdx = g[REG_RDX], r.rax = g[REG_RAX], r.rcx = g[REG_RCX], r.rsp = g[REG_RSP];
    r.rip = g[REG_RIP], r.eflags = g[REG_EFL];
    const auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
    r.cs = segments & 0xffff, r.gs = (segments >> 16) & 0xffff, r.fs = (segments >> 32) & 0xffff;
    if (context.uc_mcontext.fpregs) std::memcpy(&message.fpregs, context.uc_mcontext.fpregs, sizeof message.fpregs);
}

// Runs on the crashing thread: only async-signal-safe calls from here on.
void on_crash_signal(int signo, siginfo_t* info, void* raw_context) {
    if (crash_in_progress.exchange(true)) {
        while (true) pause();  // another thread is already being dumped; the process ends with it
    }
    CrashMessage message{};
    message.magic = crash_message_magic;
    message.signo = signo;
    message.code = info->si_code;
    message.tid = static_cast<std::int32_t>(syscall(SYS_gettid));
    message.address = reinterpret_cast<std::uint64_t>(info->si_addr);
    copy_registers(*static_cast<ucontext_t*>(raw_context), message);

    const char* data = reinterpret_cast<const char*>(&message);
    std::size_t left = sizeof message;
    while (left > 0) {
        const ssize_t sent = send(crash_socket, data, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) break;
        data += sent, left -= static_cast<std::size_t>(sent);
    }
    if (left == 0) {
        pollfd wait_for{crash_socket, POLLIN, 0};
        if (poll(&wait_for, 1, dump_timeout_ms) > 0) {
            char reply = 0;
            [[maybe_unused]] const ssize_t got = read(crash_socket, &reply, 1);
        }
    }
    restore_previous_actions();
    // A fault comes back when the handler returns; a sent signal has to be raised again.
    if (info->si_code <= 0 || signo == SIGABRT) syscall(SYS_tgkill, getpid(), message.tid, signo);
}

bool read_exactly(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got, size -= static_cast<std::size_t>(got);
    }
    return true;
}

const char* signal_name(int signo) {
    switch (signo) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

Event crash_event(const CrashMessage& message, const std::string& dump_error) {
    std::array<char, 128> value{};
    std::snprintf(value.data(), value.size(), "Fatal signal %s (code %d) at address 0x%llx", signal_name(message.signo),
                  message.code, static_cast<unsigned long long>(message.address));
    Event event = {{"level", "fatal"},
                   {"exception",
                    {{"values",
                      {{{"type", signal_name(message.signo)},
                        {"value", value.data()},
                        {"mechanism", {{"type", "minidump"}, {"handled", false}, {"synthetic", true}}}}}}}}};
    if (!dump_error.empty()) event["extra"] = {{"minidump_error", dump_error}};
    return event;
}

void report_crashed_session(Client& client, const std::string& session_id, const std::string& started) {
    if (session_id.empty() || !client.dsn()) return;
    Envelope envelope;
    envelope.add_json_item(
        "session", {{"sid", session_id},
                    {"init", false},
                    {"started", started},
                    {"timestamp", iso_timestamp_now()},
                    {"status", "crashed"},
                    {"errors", 1},
                    {"attrs", {{"release", client.options().release}, {"environment", client.options().environment}}}});
    client.send_envelope(std::move(envelope));
}

void handle_crash(Client& client, int socket, pid_t host, const CrashMessage& message, const std::string& session_id,
                  const std::string& session_started) {
    CrashSignal crash;
    crash.tid = message.tid;
    crash.signo = message.signo;
    crash.code = message.code;
    crash.address = message.address;
    crash.regs = message.regs;
    crash.fpregs = message.fpregs;
    const auto snapshot = snapshot_process(host, crash);
    std::string minidump = snapshot.ok() ? write_minidump(snapshot.value()) : std::string();
    [[maybe_unused]] const ssize_t sent = send(socket, &done_byte, 1, MSG_NOSIGNAL);  // the host may die now

    if (snapshot.ok()) {
        client.capture_minidump(crash_event(message, ""), std::move(minidump));
    } else {
        std::fprintf(stderr, "crash reporter: no minidump: %s\n", snapshot.error().c_str());
        client.capture_event(crash_event(message, snapshot.error()));
    }
    report_crashed_session(client, session_id, session_started);
    client.flush(upload_timeout);
}

// The crash handler runs on an alternate signal stack, so that it can run after a stack overflow.
// sigaltstack() covers the calling thread only: every thread gets a stack of its own when it starts.
constexpr std::size_t thread_signal_stack_size = 64 * 1024;

class ThreadSignalStack {
public:
    ThreadSignalStack() {
        void* memory = mmap(nullptr, thread_signal_stack_size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory == MAP_FAILED) return;
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = thread_signal_stack_size;
        if (sigaltstack(&stack, nullptr) == 0)
            memory_ = memory;
        else
            munmap(memory, thread_signal_stack_size);
    }
    ~ThreadSignalStack() {
        if (memory_ == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory_, thread_signal_stack_size);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

struct ThreadStart {
    void* (*routine)(void*);
    void* argument;
};

void* start_with_signal_stack(void* raw) {
    const ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    thread_local ThreadSignalStack stack;  // given back when the thread ends, however it ends
    return start.routine(start.argument);
}

}  // namespace

bool is_crash_handler_invocation(int argc, char** argv) { return argc >= 2 && argv[1] == crash_handler_argument; }

std::optional<int> run_crash_handler_if_requested(int argc, char** argv, Client& client) {
    if (!is_crash_handler_invocation(argc, argv)) return std::nullopt;
    int socket = -1;
    const std::string_view fd_text = argc >= 3 ? argv[2] : "";
    const auto parsed = std::from_chars(fd_text.data(), fd_text.data() + fd_text.size(), socket);
    const pid_t host = getppid();
    ucred peer{};
    socklen_t peer_size = sizeof peer;
    if (parsed.ec != std::errc() || socket < 0 || getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 ||
        peer.pid != host) {
        std::fprintf(stderr, "crash reporter: started without a connection to its host process\n");
        return 2;
    }
    const std::string session_id = argc >= 4 ? argv[3] : "";
    const std::string session_started = argc >= 5 ? argv[4] : "";

    CrashMessage message{};
    while (read_exactly(socket, &message, sizeof message)) {
        if (message.magic != crash_message_magic) break;
        handle_crash(client, socket, host, message, session_id, session_started);
    }
    return 0;  // the host has ended
}

CrashReporter::CrashReporter(pid_t handler, int socket) : handler_(handler), socket_(socket) {}

CrashReporter::~CrashReporter() {
    restore_previous_actions();
    crash_socket = -1;
    close(socket_);
    while (waitpid(handler_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

Result<std::unique_ptr<CrashReporter>> start_crash_reporter(const Client& client) {
    if (crash_socket >= 0) return Failure{"the crash reporter is already running", CrashReportError::already_running};
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        return errno_failure(errno, std::string("cannot create the crash reporter's socket: ") + std::strerror(errno));
    }
    std::vector<std::string> arguments = {"kestovar-crash-handler", std::string(crash_handler_argument),
                                          std::to_string(sockets[1]), client.session_id(), client.session_started()};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Spawned rather than forked: a fork copies the page tables of every library loaded by now, and start-up
    // waits for that. The handler's end of the socket is the one descriptor it inherits (a dup2 onto itself
    // clears its close-on-exec flag).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], sockets[1]);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(sockets[1]);
    if (spawned != 0) {
        close(sockets[0]);
        return errno_failure(spawned,
                             std::string("cannot start the crash-handling process: ") + std::strerror(spawned));
    }
    prctl(PR_SET_PTRACER, child, 0, 0, 0);  // lets the child trace us where Yama restricts ptrace; harmless elsewhere
    // Start-up goes on while the handling process loads (as long as this one did): a crash message waits in the
    // socket until it reads it, and one that cannot start leaves the socket closed, so a crash ends as without it.

    alternate_stack.resize(256 * 1024);  // the handler must run even when the stack has overflowed
    stack_t stack{};
    stack.ss_sp = alternate_stack.data();
    stack.ss_size = alternate_stack.size();
    sigaltstack(&stack, nullptr);

    crash_socket = sockets[0];
    crash_in_progress = false;
    struct sigaction action {};
    action.sa_sigaction = on_crash_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < handled_signals.size(); ++i)
        sigaction(handled_signals[i], &action, &previous_actions[i]);
    return std::make_unique<CrashReporter>(child, sockets[0]);
}

}  // namespace kestovar::crash_report

// Every thread of the process, also those the libraries start, is created through here: the
// program's own definition comes first in symbol lookup, and the real one is found after it.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) noexcept {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real_create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    auto* start = new (std::nothrow) kestovar::crash_report::ThreadStart{routine, argument};
    if (start == nullptr) return EAGAIN;
    const int created = real_create(thread, attributes, kestovar::crash_report::start_with_signal_stack, start);
    if (created != 0) delete start;
    return created;
}
