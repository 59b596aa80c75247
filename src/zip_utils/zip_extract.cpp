#include "zip_extract.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <memory>
#include <ostream>

#include "contained_path.h"
#include "entry_reader.h"
#include "name_rules.h"

namespace app::zip_utils {
namespace {

namespace fs = std::filesystem;
using copy_utils::ContainedPath;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

std::string error_text(int code) { return std::error_code(code, std::generic_category()).message(); }

bool is_link_entry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

bool write_all(int fd, const std::uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

void extract_file(EntryReader& reader, const ContainedPath& path, std::ostream& errors) {
    const auto created = copy_utils::create_file(path);
    if (created.parent_error) {
        errors << "Error creating parent directory " << path.parent().full().string() << ": "
               << created.parent_error.message() << '\n';
    }
    const int fd = created.fd;
    if (fd < 0) {
        errors << "Error creating file " << path.full().string() << ": " << created.error.message() << '\n';
        return;
    }
    std::array<std::uint8_t, 1 << 16> buffer{};
    std::string failure;
    for (;;) {
        const auto got = reader.read(buffer.data(), buffer.size(), failure);
        if (!got) break;
        if (*got == 0) break;
        if (!write_all(fd, buffer.data(), *got)) {
            failure = error_text(errno);
            break;
        }
    }
    if (::close(fd) != 0 && failure.empty()) failure = error_text(errno);
    if (!failure.empty()) errors << "Error copying file " << path.full().string() << ": " << failure << '\n';
}

bool is_zip_file(const fs::path& archive) {
    // libzip takes an empty file for an empty archive; it is not a ZIP archive.
    std::error_code error;
    const auto size = fs::file_size(archive, error);
    return !error && size > 0;
}

}  // namespace

bool extract_archive(const fs::path& archive_path, const fs::path& target, const ExtractOptions& options,
                     std::ostream& errors) {
    if (!is_zip_file(archive_path)) return false;
    int open_error = 0;
    Archive archive(zip_open(archive_path.c_str(), ZIP_RDONLY, &open_error));
    if (!archive) return false;

    const copy_utils::RewriteRules rules{.path_to_replace = options.path_to_replace,
                                         .bp_folder_name = options.bp_folder_name,
                                         .rp_folder_name = options.rp_folder_name,
                                         .relocate = options.relocate};
    const ContainedPath root{.root = target};
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const auto reader = open_entry(archive.get(), index);
        if (!reader) continue;
        const char* stored = zip_get_name(archive.get(), index, ZIP_FL_ENC_STRICT);
        if (stored == nullptr) continue;
        const std::string name(stored);
        if (copy_utils::is_macos_leftover(name)) continue;

        const auto path = copy_utils::contain(root, copy_utils::rewrite_name(name, rules),
                                              copy_utils::Separators::slash_and_backslash);
        if (!path) {
            errors << "Skipping entry " << name << ": its name leads outside the target folder\n";
            continue;
        }
        if (is_link_entry(archive.get(), index)) {
            errors << "Skipping entry " << name << ": links are not extracted\n";
            continue;
        }
        if (name.ends_with('/') || name.ends_with('\\')) {
            if (const auto error = copy_utils::create_folders(*path)) {
                errors << "Error creating directory " << path->full().string() << ": " << error.message() << '\n';
            }
            continue;
        }
        extract_file(*reader, *path, errors);
    }

    archive.reset();
    if (options.delete_file) {
        std::error_code error;
        fs::remove(archive_path, error);
        if (error) errors << "Error deleting file " << archive_path.string() << ": " << error.message() << '\n';
    }
    return true;
}

}  // namespace app::zip_utils
