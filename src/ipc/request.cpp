/*
 * Measures and joins a request body held in pieces, a file or both, and turns exceptions from a
 * command's work into failed replies.
 */
#include "request.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

namespace kestovar::ipc {

std::size_t RequestBody::size() const {
    std::size_t total = 0;
    for (const std::string& piece : pieces) total += piece.size();
    struct stat info {};
    // A missing file, or one whose size cannot be read, adds nothing.
    if (file && ::fstat(file->get(), &info) == 0) total += static_cast<std::size_t>(info.st_size);
    return total;
}

std::string RequestBody::joined() const {
    std::string whole;
    whole.reserve(size());
    for (const std::string& piece : pieces) whole += piece;
    char buffer[1 << 16];
    for (off_t at = 0; file;) {
        // pread leaves the offset of the shared descriptor alone, so other holders of the file are
        // not disturbed.
        const ssize_t count = ::pread(file->get(), buffer, sizeof buffer, at);
        if (count <= 0) break;
        whole.append(buffer, static_cast<std::size_t>(count));
        at += count;
    }
    return whole;
}

Reply reply_or_rejection(const std::function<Reply()>& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        return Reply::failure(error.what());
    }
}

}  // namespace kestovar::ipc
