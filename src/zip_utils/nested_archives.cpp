/*
 * Rewrites an archive so that the archives zipped inside it become folders, without recompressing
 * their contents. The outer directory is read and checked first; each nested archive is then
 * inflated into an unnamed file and checked the same way, while a flat list of sources pointing
 * into these open archives is built. Once the declared sizes are summed and accepted, the list is
 * copied into a part file that is renamed over the target. Refusals travel as values and I/O
 * errors as failures.
 */
#include "nested_archives.h"

#include "archive_limits.h"
#include "archive_reader.h"
#include "entry_names.h"
#include "entry_reader.h"
#include "file_io.h"
#include "free_space.h"
#include "name_rules.h"
#include "part_files.h"
#include "zip_format.h"
#include "zip_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <list>
#include <vector>

namespace kestovar::zip_utils {
namespace {

namespace fs = std::filesystem;
using helpers::FileDescriptor;

// Kept in lower case, because names are lowered before they are compared with these.
constexpr std::array<std::string_view, 3> nested_extensions = {".mcpack", ".mcworld", ".mctemplate"};
constexpr std::string_view unreadable_entry = "unreadable_entry";
constexpr size_t copy_block = 1 << 20;

// One archive open for reading: the chosen one, or a nested one inflated into an unnamed file.
struct OpenArchive {
    FileDescriptor fd;
    CentralDirectory directory;
};

// An entry of the archive written: where its record and data come from, and its name there.
struct Source {
    // Both pointers are borrowed: the open archive and its list of entries must stay in place
    // until the writing is done.
    const OpenArchive* archive;
    const ArchiveEntry* entry;
    std::string name;
};

// The decoded name with "/" between its segments, as both readers see it.
std::string decoded_name(const ArchiveEntry& entry) {
    std::string name = decode_entry_name(entry.stored_name, entry.utf8(), entry.unicode_path).text;
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// An entry that fails one of these tests is not dropped; it is copied unchanged like an ordinary
// file. NUL is looked for in the stored name, before any decoding.
bool is_nested(const ArchiveEntry& entry, const std::string& name) {
    return entry.stored_name.find('\0') == std::string::npos && !entry.is_unix_link() &&
           !app::copy_utils::is_macos_leftover(name) && is_nested_archive_name(name);
}

// A file that has no name and goes when closed.
FileDescriptor unnamed_file(const fs::path& folder) {
    FileDescriptor file(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    // These errors mean that the kernel or file system does not offer O_TMPFILE, so a named
    // temporary file is made and unlinked at once. Any other error would hit the fallback too and
    // is returned with errno intact for the caller.
    if (file.valid() || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return file;
    std::string pattern = (folder / ".nested-XXXXXX").string();
    file.reset(::mkostemp(pattern.data(), O_CLOEXEC));
    if (file.valid()) ::unlink(pattern.c_str());
    return file;
}

// On success exactly one of the two is set: the opened archive, or the reason it was refused.
struct Unpacked {
    std::optional<OpenArchive> archive;
    std::optional<NestedRefusal> refusal;
};

// A fault in the nested archive's data yields a refusal naming it, while a failure to create or
// write the temporary file fails the whole run.
Result<Unpacked> unpack_one(const OpenArchive& outer, const ArchiveEntry& entry, const std::string& name,
                            const fs::path& folder) {
    const auto refused = [&](std::string_view reason) {
        return Unpacked{.refusal = NestedRefusal{.entry = name, .reason = std::string(reason)}};
    };
    const auto opened = open_entry(outer.fd.get(), outer.directory, entry);
    if (!opened.ok()) return refused(unreadable_entry);
    FileDescriptor file = unnamed_file(folder);
    if (!file.valid()) return helpers::last_errno_failure(folder);
    std::vector<std::uint8_t> buffer(copy_block);
    for (;;) {
        const auto got = opened.value()->read(buffer.data(), buffer.size());
        if (!got.ok())
            return refused(got.code() == ZipError::over_declared_size ? "entry_over_declared_size" : unreadable_entry);
        if (got.value() == 0) break;
        KESTOVAR_CHECK(helpers::write_all(file.get(), buffer.data(), got.value()));
    }
    auto directory = read_central_directory(file.get());
    const Result<void> checked =
        directory.ok() ? check_archive_limits(directory.value()) : Result<void>(directory.failure());
    if (!checked.ok()) return refused(refusal_reason(checked.code()));
    // Moving the descriptor out keeps the unnamed file alive; closing it here would discard the
    // inflated data.
    return Unpacked{.archive = OpenArchive{.fd = std::move(file), .directory = std::move(directory).value()}};
}

// Copies the entry's record and its compressed bytes; an entry whose data cannot be found is
// passed over, as the extraction would pass over it.
Result<void> copy_entry(ZipWriter& writer, const Source& source, std::vector<std::uint8_t>& buffer) {
    const ArchiveEntry& entry = *source.entry;
    const int fd = source.archive->fd.get();
    const std::uint64_t file_size = source.archive->directory.file_size;
    std::array<std::uint8_t, zip_format::local_header_size> head{};
    if (!helpers::read_exactly(fd, entry.local_header_offset, head.data(), head.size()).ok()) return {};
    // ZIP fields are little-endian: the bytes 0x50 0x4B read as 0x4B50.
    const auto field16 = [&](size_t at) { return static_cast<std::uint32_t>(head[at] | (head[at + 1] << 8)); };
    if ((field16(0) | (field16(2) << 16)) != zip_format::local_header_signature) return {};
    // The name and extra field lengths come from the local header, since they may differ from
    // those in the central directory. A 30-byte header at 1000 with a 10-byte name and 28 extra
    // bytes puts the data at 1068.
    const std::uint64_t data_at = entry.local_header_offset + head.size() + field16(26) + field16(28);
    // Comparing with what remains after `data_at` avoids a sum that could overflow. Up to here
    // nothing has gone to the writer, so returning success leaves no trace of the entry.
    if (data_at > file_size || entry.compressed_size > file_size - data_at) return {};

    if (auto begun = writer.begin_copy(source.name, {.method = entry.method,
                                                     .flags = entry.flags,
                                                     .made_on = entry.made_on,
                                                     .external_attributes = entry.external_attributes});
        !begun.ok()) {
        return begun;
    }
    for (std::uint64_t done = 0; done < entry.compressed_size;) {
        const size_t size = static_cast<size_t>(std::min<std::uint64_t>(buffer.size(), entry.compressed_size - done));
        KESTOVAR_CHECK(helpers::read_exactly(fd, data_at + done, buffer.data(), size));
        if (auto appended = writer.append({buffer.data(), size}); !appended.ok()) return appended;
        done += size;
    }
    // The data was never inflated, so the checksum and size are carried over from the source's
    // directory.
    return writer.end_file(entry.crc, entry.size);
}

Result<void> write_archive(const std::vector<Source>& sources, const fs::path& target) {
    // The part file lies in the target's own folder, because rename replaces a file atomically
    // only within one file system.
    const fs::path part = target.parent_path() / part_file_name(target.filename().string());
    FileDescriptor file(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    // Returning here skips the unlink below: with O_EXCL, a file already at that path belongs to
    // someone else.
    if (!file.valid()) return helpers::last_errno_failure(part);
    ZipWriter writer(file.get(), dos_timestamp(std::chrono::system_clock::now()));
    std::vector<std::uint8_t> buffer(copy_block);
    Result<void> written;
    for (const Source& source : sources) {
        written = copy_entry(writer, source, buffer);
        if (!written.ok()) break;
    }
    if (written.ok()) written = writer.finish();
    if (written.ok() && ::rename(part.c_str(), target.c_str()) != 0) {
        written = helpers::last_errno_failure(target);
    }
    // Covers a failed copy, a failed finish and a failed rename alike.
    if (!written.ok()) ::unlink(part.c_str());
    return written;
}

NestedRefusal whole_archive(const std::error_code& refusal) {
    return {.entry = "", .reason = std::string(refusal_reason(refusal))};
}

}  // namespace

bool is_nested_archive_name(std::string_view name) {
    std::string lower(name);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // bytes of UTF-8 names can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // "Packs/Stone.MCPACK" matches; ".mcpack" and "Packs/.mcpack" do not, as nothing would be left
    // to name the folder.
    return std::any_of(nested_extensions.begin(), nested_extensions.end(), [&](std::string_view extension) {
        // The folder it becomes must have a name of its own.
        return lower.size() > extension.size() && lower.ends_with(extension) &&
               lower[lower.size() - extension.size() - 1] != '/';
    });
}

Result<std::optional<NestedRefusal>> unpack_nested_archives(const fs::path& archive, const fs::path& target) {
    OpenArchive outer{.fd = FileDescriptor(::open(archive.c_str(), O_RDONLY | O_CLOEXEC)), .directory = {}};
    if (!outer.fd.valid()) return helpers::last_errno_failure(archive);
    auto directory = read_central_directory(outer.fd.get());
    const Result<void> checked =
        directory.ok() ? check_archive_limits(directory.value()) : Result<void>(directory.failure());
    if (!checked.ok()) return std::optional(whole_archive(checked.code()));
    outer.directory = std::move(directory).value();

    // Room for the nested archives while they are read, and for the archive written.
    SpaceNeed need{.bytes = outer.directory.file_size, .files = 1};
    for (const ArchiveEntry& entry : outer.directory.entries) {
        if (!is_nested(entry, decoded_name(entry))) continue;
        need.bytes += entry.size;  // the limits keep the sum far below overflow
        ++need.files;
    }
    const fs::path folder = target.parent_path();
    // Lack of room is a failure, not a refusal: it says nothing about the archive itself.
    if (auto room = check_free_space(folder, need); !room.ok()) return room.failure();

    std::list<OpenArchive> nested;  // addresses stay while sources point into them
    std::vector<Source> sources;
    for (const ArchiveEntry& entry : outer.directory.entries) {
        std::string name = decoded_name(entry);
        if (!is_nested(entry, name)) {
            sources.push_back({.archive = &outer, .entry = &entry, .name = std::move(name)});
            continue;
        }
        auto unpacked = unpack_one(outer, entry, name, folder);
        if (!unpacked.ok()) return std::move(unpacked).failure();
        // Leaves before `write_archive` runs, so one refused nested archive means no target is
        // written.
        if (unpacked.value().refusal) return unpacked.value().refusal;
        const OpenArchive& inner = nested.emplace_back(std::move(*unpacked.value().archive));
        // "Packs/Stone.mcpack" gives the prefix "Packs/Stone/", so its "manifest.json" becomes
        // "Packs/Stone/manifest.json". Inner entries are not tested for nesting again, which keeps
        // the unpacking one level deep.
        const std::string prefix = name.substr(0, name.rfind('.')) + "/";
        for (const ArchiveEntry& inner_entry : inner.directory.entries) {
            sources.push_back({.archive = &inner, .entry = &inner_entry, .name = prefix + decoded_name(inner_entry)});
        }
        if (sources.size() > max_entries) return std::optional(whole_archive(ZipError::too_many_entries));
    }
    std::uint64_t total = 0;
    for (const Source& source : sources) {
        // `total` never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and
        // a total of 90, an entry of 20 is refused because 20 > 10.
        if (source.entry->size > max_total_bytes - total) return std::optional(whole_archive(ZipError::too_large));
        total += source.entry->size;
    }
    if (auto written = write_archive(sources, target); !written.ok()) return std::move(written).failure();
    // An empty optional tells the caller that the target was written and nothing was refused.
    return std::optional<NestedRefusal>();
}

}  // namespace kestovar::zip_utils
