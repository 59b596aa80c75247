/*
 * Takes a picture of a crashed process from another process. snapshot_process reads the memory map
 * once and works from that text throughout: it tells how far each stack may be read and which
 * files are modules. The crashing thread's registers come from the signal data; the other threads
 * are stopped with ptrace, read, and released together at the end. Only an unreadable or empty map
 * makes it fail, while a thread, stack or build id that cannot be read is left out or left empty.
 */
#include "process_snapshot.h"

#include "file_io.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

namespace kestovar::crash_report {

namespace {

// The x86-64 System V ABI lets a function use the 128 bytes below the stack pointer without moving
// it, so they can hold live data too.
constexpr std::uint64_t red_zone = 128;
constexpr std::uint64_t max_stack_bytes = 64 * 1024;

struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    std::string path;
};

std::vector<Mapping> parse_maps(const std::string& maps) {
    std::vector<Mapping> mappings;
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        Mapping mapping;
        char perms[8] = {};
        unsigned long long start = 0, end = 0, offset = 0;
        int path_at = 0;
        // Only the four stored fields count, since %*s and %n do not add to the result. The path
        // starts at %n and runs to the end of the line, so spaces in it survive; an anonymous
        // mapping leaves path_at at the line's end and the path empty.
        if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s %n", &start, &end, perms, &offset, &path_at) < 4) {
            continue;
        }
        mapping.start = start;
        mapping.end = end;
        mapping.offset = offset;
        if (path_at > 0 && static_cast<std::size_t>(path_at) < line.size()) mapping.path = line.substr(path_at);
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

std::string read_memory(pid_t pid, std::uint64_t address, std::uint64_t length) {
    std::string bytes(length, '\0');
    iovec local{bytes.data(), bytes.size()};
    iovec remote{reinterpret_cast<void*>(address), bytes.size()};
    // The kernel may copy less than asked; the result is cut to what arrived and is empty on
    // failure.
    const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

void read_stack(pid_t pid, const std::vector<Mapping>& mappings, ThreadSnapshot& thread) {
    const std::uint64_t sp = thread.regs.rsp;
    const auto mapping =
        std::find_if(mappings.begin(), mappings.end(), [sp](const Mapping& m) { return sp >= m.start && sp < m.end; });
    if (mapping == mappings.end()) return;
    // Starts below the stack pointer without wrapping under zero, and stays inside the mapping.
    // With rsp 0x7ffc1000 in a mapping from 0x7ffc0000 to 0x7ffd5000, it reads from 0x7ffc0f80 to
    // 0x7ffd0f80, 64 KiB with the red zone included.
    const std::uint64_t start = std::max(mapping->start, sp > red_zone ? sp - red_zone : 0);
    const std::uint64_t end = std::min(mapping->end, start + max_stack_bytes);
    thread.stack_start = start;
    thread.stack = read_memory(pid, start, end - start);
}

std::vector<pid_t> thread_ids(pid_t pid) {
    std::vector<pid_t> ids;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return ids;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ids.push_back(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
    }
    closedir(dir);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool stop_thread(pid_t tid) {
    if (ptrace(PTRACE_ATTACH, tid, nullptr, nullptr) != 0) return false;
    int status = 0;
    // PTRACE_ATTACH returns before the thread has stopped, and registers can be read only after
    // the stop. __WALL makes waitpid accept threads made by clone as well as ordinary children.
    while (waitpid(tid, &status, __WALL) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFSTOPPED(status);
}

}  // namespace

// The first mapping at offset 0 sets the base and later ones of the same path stretch the size,
// gaps included: 0x1000-0x2000 at offset 0 and 0x3000-0x5000 at offset 0x2000 give base 0x1000 and
// size 0x4000. Anonymous memory and names such as [stack] are skipped; a mapped file need not be
// ELF.
std::vector<ModuleSnapshot> modules_from_maps(const std::string& maps) {
    std::vector<ModuleSnapshot> modules;
    std::map<std::string, std::size_t> index_by_path;
    for (const Mapping& mapping : parse_maps(maps)) {
        if (mapping.path.empty() || mapping.path.front() != '/') continue;
        const auto found = index_by_path.find(mapping.path);
        if (found == index_by_path.end()) {
            if (mapping.offset != 0) continue;  // a file's first mapping starts at its header
            index_by_path.emplace(mapping.path, modules.size());
            modules.push_back({mapping.start, mapping.end - mapping.start, mapping.path, {}});
            continue;
        }
        ModuleSnapshot& module = modules[found->second];
        if (mapping.end > module.base) module.size = std::max(module.size, mapping.end - module.base);
    }
    return modules;
}

std::string read_build_id(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string build_id;
    Elf64_Ehdr header{};
    if (pread(fd, &header, sizeof header, 0) == sizeof header && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (int i = 0; i < header.e_phnum && build_id.empty(); ++i) {
            Elf64_Phdr program{};
            if (pread(fd, &program, sizeof program, static_cast<off_t>(header.e_phoff + i * sizeof program)) !=
                sizeof program)
                break;
            if (program.p_type != PT_NOTE || program.p_filesz > (1u << 20)) continue;
            std::string notes(program.p_filesz, '\0');
            if (pread(fd, notes.data(), notes.size(), static_cast<off_t>(program.p_offset)) !=
                static_cast<ssize_t>(notes.size()))
                continue;
            std::size_t at = 0;
            while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
                Elf64_Nhdr note{};
                std::memcpy(&note, notes.data() + at, sizeof note);
                const std::size_t name_at = at + sizeof note;
                // Name and descriptor are each padded to four bytes. Counted from the note's
                // start, a name of 4 and an id of 20 put the id at 12 + 4 = 16 and the next note
                // at 36.
                const std::size_t desc_at = name_at + ((note.n_namesz + 3u) & ~3u);
                const std::size_t next = desc_at + ((note.n_descsz + 3u) & ~3u);
                if (next > notes.size()) break;
                if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                    std::memcmp(notes.data() + name_at, "GNU", 4) == 0) {
                    build_id = notes.substr(desc_at, note.n_descsz);
                    break;
                }
                at = next;
            }
        }
    }
    close(fd);
    return build_id;
}

Result<ProcessSnapshot> snapshot_process(pid_t pid, const CrashSignal& crash) {
    ProcessSnapshot snapshot;
    snapshot.pid = pid;
    snapshot.crash = crash;
    const std::string cannot_read = "cannot read the memory map of process " + std::to_string(pid);
    auto maps = helpers::read_file("/proc/" + std::to_string(pid) + "/maps");
    if (!maps.ok()) return Failure{cannot_read, maps.code()};
    snapshot.maps = std::move(maps).value();
    if (snapshot.maps.empty()) return Failure{cannot_read, CrashReportError::no_memory_map};
    const auto mappings = parse_maps(snapshot.maps);

    ThreadSnapshot crashing{crash.tid, crash.regs, crash.fpregs, 0, {}};
    read_stack(pid, mappings, crashing);
    snapshot.threads.push_back(std::move(crashing));

    std::vector<pid_t> stopped;
    for (pid_t tid : thread_ids(pid)) {
        if (tid == crash.tid) continue;
        if (!stop_thread(tid)) continue;  // gone meanwhile, or not ours to trace
        // Recorded before the registers are read, so that a thread whose registers cannot be read
        // is still detached.
        stopped.push_back(tid);
        ThreadSnapshot thread;
        thread.tid = tid;
        if (ptrace(PTRACE_GETREGS, tid, nullptr, &thread.regs) != 0) continue;
        ptrace(PTRACE_GETFPREGS, tid, nullptr, &thread.fpregs);
        read_stack(pid, mappings, thread);
        snapshot.threads.push_back(std::move(thread));
    }
    for (pid_t tid : stopped) ptrace(PTRACE_DETACH, tid, nullptr, nullptr);

    // Needs only the saved text and the files on disk, so the other threads are already released
    // while the build ids are read.
    snapshot.modules = modules_from_maps(snapshot.maps);
    for (auto& module : snapshot.modules) module.build_id = read_build_id(module.path);
    return snapshot;
}

}  // namespace kestovar::crash_report
