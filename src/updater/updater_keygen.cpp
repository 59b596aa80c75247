// Makes the minisign key pair that signs our updates.
//   updater_keygen <folder>
// Writes <folder>/kestovar-updater.pub and <folder>/kestovar-updater.key (readable by the owner only, never
// overwritten) and prints the Base64 text of the public-key file for the build setting KESTOVAR_UPDATER_PUBKEY.
// Packages are signed with the secret key by the minisign tool: minisign -S -s kestovar-updater.key -m <package>.
#include "minisign.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool write_new_file(const std::filesystem::path& path, const std::string& content, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && fsync(fd) == 0;
    close(fd);
    if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder outside the repository>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || chmod(folder.c_str(), 0700) != 0) {
        std::fprintf(stderr, "cannot prepare %s\n", folder.c_str());
        return 1;
    }
    const auto files = kestovar::updater::generate_key_pair();
    if (!write_new_file(folder / "kestovar-updater.key", files.secret_key_file, 0600) ||
        !write_new_file(folder / "kestovar-updater.pub", files.public_key_file, 0644)) {
        return 1;
    }
    std::printf("%s\n", kestovar::updater::base64_encode(files.public_key_file).c_str());
    return 0;
}
