#pragma once

// Reads back the minidump streams the tests look at, straight from the public layout.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kestovar::testing {

struct MinidumpThread {
    std::uint32_t id;
    std::uint64_t stack_start;
    std::uint32_t stack_size;
    std::uint32_t context_size;
    std::uint32_t context_rva;
};

struct MinidumpModule {
    std::uint64_t base;
    std::uint32_t size;
    std::string name;
};

struct Minidump {
    std::uint32_t signature = 0;
    std::uint32_t stream_count = 0;
    std::vector<std::pair<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>> directory;  // type, size, rva
    std::vector<MinidumpThread> threads;
    std::vector<MinidumpModule> modules;
    std::uint16_t architecture = 0;
    std::uint32_t exception_thread = 0;
    std::uint32_t exception_code = 0;
    std::uint64_t crash_rip = 0;
};

class MinidumpReader {
public:
    explicit MinidumpReader(const std::string& bytes) : bytes_(bytes) {}

    template <typename T>
    T at(std::uint64_t offset) const {
        if (offset + sizeof(T) > bytes_.size()) throw std::out_of_range("minidump read past its end");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    std::string utf16_string(std::uint32_t rva) const {
        const auto length = at<std::uint32_t>(rva);
        std::string text;
        for (std::uint32_t i = 0; i < length / 2; ++i)
            text.push_back(static_cast<char>(at<std::uint16_t>(rva + 4 + i * 2)));
        return text;
    }

    Minidump read() const {
        Minidump dump;
        dump.signature = at<std::uint32_t>(0);
        dump.stream_count = at<std::uint32_t>(8);
        const auto directory = at<std::uint32_t>(12);
        for (std::uint32_t i = 0; i < dump.stream_count; ++i) {
            const auto base = directory + i * 12;
            const auto type = at<std::uint32_t>(base);
            const auto size = at<std::uint32_t>(base + 4);
            const auto rva = at<std::uint32_t>(base + 8);
            dump.directory.push_back({type, {size, rva}});
            if (type == 3) {
                const auto count = at<std::uint32_t>(rva);
                for (std::uint32_t t = 0; t < count; ++t) {
                    const auto entry = rva + 4 + t * 48;
                    dump.threads.push_back({at<std::uint32_t>(entry), at<std::uint64_t>(entry + 24),
                                            at<std::uint32_t>(entry + 32), at<std::uint32_t>(entry + 40),
                                            at<std::uint32_t>(entry + 44)});
                }
            } else if (type == 4) {
                const auto count = at<std::uint32_t>(rva);
                for (std::uint32_t m = 0; m < count; ++m) {
                    const auto entry = rva + 4 + m * 108;
                    dump.modules.push_back({at<std::uint64_t>(entry), at<std::uint32_t>(entry + 8),
                                            utf16_string(at<std::uint32_t>(entry + 20))});
                }
            } else if (type == 7) {
                dump.architecture = at<std::uint16_t>(rva);
            } else if (type == 6) {
                dump.exception_thread = at<std::uint32_t>(rva);
                dump.exception_code = at<std::uint32_t>(rva + 8);
                const auto context_rva = at<std::uint32_t>(rva + 164);
                dump.crash_rip = at<std::uint64_t>(context_rva + 248);
            }
        }
        return dump;
    }

private:
    const std::string& bytes_;
};

}  // namespace kestovar::testing
