/*
 * Serialises a process snapshot into one in-memory minidump. write_minidump puts down the header
 * and an empty stream directory, lets the append functions add their streams behind it, and at the
 * end patches each stream's type, size and offset into the directory. Data that a record points
 * to, such as strings, contexts and stacks, is written before the record, because its offset has
 * to be known by then. The thread list must be written before the memory list and the exception,
 * which reuse its stack and context locations.
 */
#include "minidump_writer.h"

#include <cpuid.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace kestovar::crash_report {

namespace {

constexpr std::uint32_t minidump_signature = 0x504d444d;  // "MDMP"
constexpr std::uint32_t minidump_version = 0xa793;
constexpr std::uint32_t context_amd64_full = 0x0010000b;  // control, integer and floating point
constexpr std::uint32_t context_amd64_size = 1232;
constexpr std::uint32_t cv_elf_signature = 0x4270454c;  // "BpEL"
constexpr std::uint16_t architecture_amd64 = 9;
constexpr std::uint32_t platform_linux = 0x8201;

// The format's reference to a block of bytes: its length and its offset from the start of the
// dump. The default, zero for both, stands for a block that is absent.
struct Location {
    std::uint32_t size = 0;
    std::uint32_t rva = 0;
};

// Little-endian byte buffer with fixed-offset patching; every structure is written field by field.
class Buffer {
public:
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    void align(std::size_t to) { bytes_.resize((bytes_.size() + to - 1) / to * to, '\0'); }
    // The type of the argument decides how many bytes are written, so callers cast to the exact
    // width of the field. A wider type would shift every field after it.
    template <typename T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));  // x86-64 is little-endian, as the format is
        bytes_.append(raw, sizeof(T));
    }
    void put_bytes(const void* data, std::size_t length) { bytes_.append(static_cast<const char*>(data), length); }
    void put_zeros(std::size_t length) { bytes_.append(length, '\0'); }
    void put_location(Location location) {
        put(location.size);
        put(location.rva);
    }
    template <typename T>
    void patch(std::uint32_t at, T value) {
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
    }
    Location append_blob(const std::string& data) {
        // The padding has to come before size() is read, or the location would point at the
        // padding and not at the data.
        align(8);
        Location location{static_cast<std::uint32_t>(data.size()), size()};
        bytes_ += data;
        return location;
    }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Decodes one sequence per round by its lead byte. A byte that cannot start a sequence, or a
// sequence cut off by the end of the text, gives U+FFFD and moves on by one byte. The bytes C3 A9
// give (0x3 << 6) | 0x29 = 0xE9.
std::u16string utf16_from_utf8(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0xfffd;
        std::size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead >> 5) == 0x6 && i + 1 < text.size()) {
            code = ((lead & 0x1fu) << 6) | (text[i + 1] & 0x3fu), length = 2;
        } else if ((lead >> 4) == 0xe && i + 2 < text.size()) {
            code = ((lead & 0x0fu) << 12) | ((text[i + 1] & 0x3fu) << 6) | (text[i + 2] & 0x3fu), length = 3;
        } else if ((lead >> 3) == 0x1e && i + 3 < text.size()) {
            code = ((lead & 0x07u) << 18) | ((text[i + 1] & 0x3fu) << 12) | ((text[i + 2] & 0x3fu) << 6) |
                   (text[i + 3] & 0x3fu);
            length = 4;
        }
        i += length;
        if (code >= 0x10000) {
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper ten
            // bits give 0xD83D and lower ten bits 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// MINIDUMP_STRING: byte length, UTF-16LE text, a terminating zero unit.
std::uint32_t append_string(Buffer& out, const std::string& text) {
    const std::u16string wide = utf16_from_utf8(text);
    out.align(4);
    const std::uint32_t rva = out.size();
    // Counts bytes, not units, and leaves out the terminator: "Linux" gives 10, though 12 bytes
    // follow.
    out.put(static_cast<std::uint32_t>(wide.size() * 2));
    for (char16_t unit : wide) out.put(static_cast<std::uint16_t>(unit));
    out.put(std::uint16_t{0});
    return rva;
}

// CONTEXT_AMD64, 1232 bytes.
Location append_context(Buffer& out, const user_regs_struct& regs, const user_fpregs_struct& fpregs) {
    out.align(16);
    const std::uint32_t rva = out.size();
    // The fields from here on add up to the 1232 bytes returned below: 48 + 4 + 4 + 12 + 4 + 48 +
    // 136 + 512 + 416 + 48. Resizing one moves all that follow it.
    out.put_zeros(6 * 8);  // P1Home..P6Home
    out.put(context_amd64_full);
    out.put(fpregs.mxcsr);
    for (auto segment : {regs.cs, regs.ds, regs.es, regs.fs, regs.gs, regs.ss})
        out.put(static_cast<std::uint16_t>(segment));
    out.put(static_cast<std::uint32_t>(regs.eflags));
    out.put_zeros(6 * 8);  // debug registers
    // The format's own register order, which differs from that of user_regs_struct, so the struct
    // cannot be copied as a whole.
    for (auto value : {regs.rax, regs.rcx, regs.rdx, regs.rbx, regs.rsp, regs.rbp, regs.rsi, regs.rdi, regs.r8, regs.r9,
                       regs.r10, regs.r11, regs.r12, regs.r13, regs.r14, regs.r15, regs.rip}) {
        out.put(static_cast<std::uint64_t>(value));
    }
    static_assert(sizeof(user_fpregs_struct) == 512, "the FXSAVE area is the context's floating-point save area");
    out.put_bytes(&fpregs, sizeof fpregs);
    out.put_zeros(26 * 16 + 6 * 8);  // vector registers, vector and debug control
    return {context_amd64_size, rva};
}

Location append_system_info(Buffer& out) {
    utsname names{};
    uname(&names);
    unsigned major = 0, minor = 0, build = 0;
    std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    std::uint32_t vendor[3] = {};
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) vendor[0] = ebx, vendor[1] = edx, vendor[2] = ecx;
    unsigned version = 0, features = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) version = eax, features = edx;
    unsigned extended = 0;
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) extended = ecx;
    // Family and model are each split into a base and an extended part. A version word of 0xa20f10
    // gives family 0xf + 0xa = 25 and model 0x1 | 0x20 = 0x21; with stepping 0, the revision field
    // below becomes 0x2100.
    const unsigned family = ((version >> 8) & 0xf) + ((version >> 20) & 0xff);
    const unsigned model = ((version >> 4) & 0xf) | ((version >> 12) & 0xf0);

    const std::uint32_t csd_rva = append_string(
        out, std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine);
    out.align(8);
    const std::uint32_t rva = out.size();
    out.put(architecture_amd64);
    out.put(static_cast<std::uint16_t>(family));
    out.put(static_cast<std::uint16_t>((model << 8) | (version & 0xf)));
    out.put(static_cast<std::uint8_t>(sysconf(_SC_NPROCESSORS_ONLN)));
    out.put(std::uint8_t{0});  // product type
    out.put(static_cast<std::uint32_t>(major));
    out.put(static_cast<std::uint32_t>(minor));
    out.put(static_cast<std::uint32_t>(build));
    out.put(platform_linux);
    out.put(csd_rva);
    out.put(std::uint16_t{0});  // suite mask
    out.put(std::uint16_t{0});
    for (auto word : vendor) out.put(word);
    out.put(static_cast<std::uint32_t>(version));
    out.put(static_cast<std::uint32_t>(features));
    out.put(static_cast<std::uint32_t>(extended));
    // The summed size of the fields above, from the architecture to the extended features; it has
    // to change with them.
    return {56, rva};
}

// Fills contexts and stacks in the order of snapshot.threads, one entry per thread, so that index
// i means the same thread in all three. Both must come in empty, and the memory list and the
// exception use them again.
Location append_thread_list(Buffer& out, const ProcessSnapshot& snapshot, std::vector<Location>& contexts,
                            std::vector<Location>& stacks) {
    for (const auto& thread : snapshot.threads) {
        contexts.push_back(append_context(out, thread.regs, thread.fpregs));
        stacks.push_back(out.append_blob(thread.stack));
    }
    out.align(8);
    const std::uint32_t rva = out.size();
    out.put(static_cast<std::uint32_t>(snapshot.threads.size()));
    for (std::size_t i = 0; i < snapshot.threads.size(); ++i) {
        const auto& thread = snapshot.threads[i];
        out.put(static_cast<std::uint32_t>(thread.tid));
        out.put(std::uint32_t{0});                                 // suspend count
        out.put(std::uint32_t{0});                                 // priority class
        out.put(std::uint32_t{0});                                 // priority
        out.put(static_cast<std::uint64_t>(thread.regs.fs_base));  // thread block: the TLS base on Linux
        out.put(thread.stack_start);
        out.put_location(stacks[i]);
        out.put_location(contexts[i]);
    }
    return {out.size() - rva, rva};
}

Location append_module_list(Buffer& out, const ProcessSnapshot& snapshot) {
    std::vector<std::uint32_t> names;
    std::vector<Location> codeviews;
    for (const auto& module : snapshot.modules) {
        names.push_back(append_string(out, module.path));
        std::string cv(4, '\0');
        std::memcpy(cv.data(), &cv_elf_signature, 4);
        cv += module.build_id;
        // Without a build id no blob is written and the record keeps a zero location. A 20-byte id
        // gives a blob of 24 bytes, signature first.
        codeviews.push_back(module.build_id.empty() ? Location{} : out.append_blob(cv));
    }
    out.align(8);
    const std::uint32_t rva = out.size();
    out.put(static_cast<std::uint32_t>(snapshot.modules.size()));
    for (std::size_t i = 0; i < snapshot.modules.size(); ++i) {
        const auto& module = snapshot.modules[i];
        out.put(module.base);
        out.put(static_cast<std::uint32_t>(module.size));
        out.put(std::uint32_t{0});  // checksum
        out.put(std::uint32_t{0});  // time stamp
        out.put(names[i]);
        out.put_zeros(13 * 4);  // version information
        out.put_location(codeviews[i]);
        out.put_location({});  // misc record
        out.put_zeros(16);     // reserved
    }
    return {out.size() - rva, rva};
}

// Lists the stacks as memory ranges by pointing at the bytes the thread list already wrote, so no
// stack is stored twice. A thread whose stack could not be read still has an entry, of size zero.
Location append_memory_list(Buffer& out, const ProcessSnapshot& snapshot, const std::vector<Location>& stacks) {
    out.align(8);
    const std::uint32_t rva = out.size();
    out.put(static_cast<std::uint32_t>(snapshot.threads.size()));
    for (std::size_t i = 0; i < snapshot.threads.size(); ++i) {
        out.put(snapshot.threads[i].stack_start);
        out.put_location(stacks[i]);
    }
    return {out.size() - rva, rva};
}

Location append_exception(Buffer& out, const ProcessSnapshot& snapshot, Location crash_context) {
    out.align(8);
    const std::uint32_t rva = out.size();
    out.put(static_cast<std::uint32_t>(snapshot.crash.tid));
    out.put(std::uint32_t{0});
    out.put(static_cast<std::uint32_t>(snapshot.crash.signo));  // Linux dumps carry the signal as the code
    out.put(static_cast<std::uint32_t>(snapshot.crash.code));   // and the signal's si_code as the flags
    out.put(std::uint64_t{0});                                  // nested record
    out.put(snapshot.crash.address);
    out.put(std::uint32_t{0});  // parameter count
    out.put(std::uint32_t{0});
    out.put_zeros(15 * 8);
    out.put_location(crash_context);
    return {out.size() - rva, rva};
}

}  // namespace

std::string write_minidump(const ProcessSnapshot& snapshot) {
    constexpr std::uint32_t stream_count = 6;
    constexpr std::uint32_t header_size = 32;
    Buffer out;
    out.put(minidump_signature);
    out.put(minidump_version);
    out.put(stream_count);
    out.put(header_size);  // the directory follows the header
    out.put(std::uint32_t{0});
    out.put(static_cast<std::uint32_t>(std::time(nullptr)));
    out.put(std::uint64_t{0});
    const std::uint32_t directory = out.size();
    // Reserves 12 bytes per stream, 72 in all, to be patched once the locations are known; stream
    // data therefore starts no earlier than offset 104.
    out.put_zeros(stream_count * 12);

    std::vector<Location> contexts, stacks;
    // A braced list is evaluated from left to right, and the code relies on it: append_thread_list
    // fills contexts and stacks before the later entries read them. contexts.front() is the
    // crashing thread only because the snapshot puts that thread first.
    const std::pair<std::uint32_t, Location> streams[stream_count] = {
        {minidump_system_info_stream, append_system_info(out)},
        {minidump_thread_list_stream, append_thread_list(out, snapshot, contexts, stacks)},
        {minidump_module_list_stream, append_module_list(out, snapshot)},
        {minidump_memory_list_stream, append_memory_list(out, snapshot, stacks)},
        {minidump_exception_stream, append_exception(out, snapshot, contexts.empty() ? Location{} : contexts.front())},
        {minidump_linux_maps_stream, out.append_blob(snapshot.maps)},
    };
    // Each entry is type, size and offset: the one for index 2 lies at 32 + 24 = 56.
    for (std::uint32_t i = 0; i < stream_count; ++i) {
        out.patch(directory + i * 12, streams[i].first);
        out.patch(directory + i * 12 + 4, streams[i].second.size);
        out.patch(directory + i * 12 + 8, streams[i].second.rva);
    }
    return out.take();
}

}  // namespace kestovar::crash_report
