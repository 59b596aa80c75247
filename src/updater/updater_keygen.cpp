// Makes the minisign key pair that signs our updates.
//   updater_keygen <folder>
// Writes <folder>/kestovar-updater.pub and <folder>/kestovar-updater.key (readable by the owner only, never
// overwritten) and prints the Base64 text of the public-key file for the build setting KESTOVAR_UPDATER_PUBKEY.
// Packages are signed with the secret key by the minisign tool: minisign -S -s kestovar-updater.key -m <package>.
#include "file_io.h"
#include "minisign.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

namespace {

kestovar::Result<void> write_new_file(const std::filesystem::path& path, const std::string& content, mode_t mode) {
    const kestovar::helpers::FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file.valid())
        return kestovar::errno_failure(errno, "cannot create " + path.string() + ": " + std::strerror(errno));
    auto written = kestovar::helpers::write_all(file.get(), content.data(), content.size());
    if (written.ok() && fsync(file.get()) != 0) written = kestovar::helpers::last_errno_failure();
    if (!written.ok()) return kestovar::Failure{"cannot write " + path.string(), written.code()};
    return {};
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
    for (const auto& [name, content, mode] : {std::tuple{"kestovar-updater.key", files.secret_key_file, 0600},
                                              std::tuple{"kestovar-updater.pub", files.public_key_file, 0644}}) {
        if (const auto written = write_new_file(folder / name, content, static_cast<mode_t>(mode)); !written.ok()) {
            std::fprintf(stderr, "%s\n", written.error().c_str());
            return 1;
        }
    }
    std::printf("%s\n", kestovar::updater::base64_encode(files.public_key_file).c_str());
    return 0;
}
