// libFuzzer target: one input is one archive file, read as the extraction reads it
// (central directory, its limits, names, every entry decoded), without writing anything.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "archive_limits.h"
#include "archive_reader.h"
#include "entry_names.h"
#include "entry_reader.h"
#include "text.h"

namespace {

// Decoding stops here for one input; bombs are the free-space check's business.
constexpr std::uint64_t decoded_per_input = std::uint64_t{16} << 20;

int archive_file(const std::uint8_t* data, size_t size) {
    const int fd = ::memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0) return -1;
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0) break;
        data += put;
        size -= static_cast<size_t>(put);
    }
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace kestovar::zip_utils;
    const int fd = archive_file(data, size);
    if (fd < 0) return 0;
    std::uint64_t decoded = 0;
    const auto directory = read_central_directory(fd);
    if (directory.ok() && check_archive_limits(directory.value()).ok()) {
        for (const ArchiveEntry& entry : directory.value().entries) {
            const DecodedName name = decode_entry_name(entry.stored_name, entry.utf8(), entry.unicode_path);
            (void)kestovar::helpers::printable_name(name.text);
            const auto opened = open_entry(fd, directory.value(), entry);
            if (!opened.ok()) continue;
            std::array<std::uint8_t, 1 << 16> buffer{};
            while (decoded < decoded_per_input) {
                const auto got = opened.value()->read(buffer.data(), buffer.size());
                if (!got.ok() || got.value() == 0) break;
                decoded += got.value();
            }
        }
    }
    ::close(fd);
    return 0;
}
