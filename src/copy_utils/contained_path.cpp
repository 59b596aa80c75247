#include "contained_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace app::copy_utils {
namespace {

std::vector<std::string_view> split(std::string_view name, Separators separators) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool at_end = i == name.size();
        const bool separator =
            !at_end && (name[i] == '/' || (separators == Separators::slash_and_backslash && name[i] == '\\'));
        if (at_end || separator) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool has_drive_letter(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::error_code last_error() { return {errno, std::generic_category()}; }

int open_root(const std::filesystem::path& root, bool create, std::error_code& error) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        std::filesystem::create_directories(root, error);
        if (error) return -1;
        fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) error = last_error();
    return fd;
}

// Opens the folder of `components[0..count)` below the root, creating missing ones
// when asked; never follows a link below the root.
int open_folder(const ContainedPath& path, size_t count, bool create, std::error_code& error) {
    Descriptor folder(open_root(path.root, create, error));
    if (folder.get() < 0) return -1;
    for (size_t i = 0; i < count; ++i) {
        const char* name = path.components[i].c_str();
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(folder.get(), name, flags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.get(), name, 0777) != 0 && errno != EEXIST) {
                error = last_error();
                return -1;
            }
            next = ::openat(folder.get(), name, flags);
        }
        if (next < 0) {
            error = last_error();
            return -1;
        }
        folder.reset(next);
    }
    return folder.release();
}

}  // namespace

std::filesystem::path ContainedPath::full() const {
    std::filesystem::path result = root;
    for (const auto& component : components) result /= component;
    return result;
}

ContainedPath ContainedPath::parent() const {
    ContainedPath result = *this;
    if (!result.components.empty()) result.components.pop_back();
    return result;
}

std::optional<ContainedPath> contain(const ContainedPath& base, std::string_view name, Separators separators) {
    const bool archive_syntax = separators == Separators::slash_and_backslash;
    if (name.starts_with('/') || (archive_syntax && (name.starts_with('\\') || has_drive_letter(name)))) {
        return std::nullopt;
    }
    ContainedPath result = base;
    for (const auto part : split(name, separators)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (result.components.empty()) return std::nullopt;
            result.components.pop_back();
            continue;
        }
        result.components.emplace_back(part);
    }
    return result;
}

std::error_code create_folders(const ContainedPath& path) {
    std::error_code error;
    const int fd = open_folder(path, path.components.size(), true, error);
    if (fd >= 0) ::close(fd);
    return error;
}

CreatedFile create_file(const ContainedPath& path) {
    CreatedFile created;
    if (path.components.empty()) {
        created.error = std::make_error_code(std::errc::is_a_directory);
        return created;
    }
    const Descriptor folder(open_folder(path, path.components.size() - 1, true, created.parent_error));
    if (folder.get() < 0) {
        created.error = created.parent_error;
        return created;
    }
    created.fd = ::openat(folder.get(), path.components.back().c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (created.fd < 0) created.error = last_error();
    return created;
}

std::error_code remove_file(const ContainedPath& path) {
    if (path.components.empty()) return std::make_error_code(std::errc::is_a_directory);
    std::error_code error;
    const Descriptor folder(open_folder(path, path.components.size() - 1, false, error));
    if (folder.get() < 0) return error;
    if (::unlinkat(folder.get(), path.components.back().c_str(), 0) != 0) return last_error();
    return {};
}

}  // namespace app::copy_utils
