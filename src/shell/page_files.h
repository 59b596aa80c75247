#pragma once

#include "file_io.h"
#include "result.h"

#include <webkit2/webkit2.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestovar::shell {

// The content type of an answer whose bytes the page takes from a file the host sent it: {"file": <token>}, with
// "json": true when those bytes are the answer's JSON text.
inline constexpr const char* page_file_content_type = "application/vnd.kestovar.file+json";

// JSON answers larger than this go the same way: WebKit would carry them in 8 KiB steps.
inline constexpr std::size_t json_answers_by_file_above = std::size_t{1} << 20;

// The folder the web context loads the page's file extension from, and this program's hold on it: while the
// hold is open, no other build's start removes the folder.
struct InstalledPageFiles {
    std::filesystem::path folder;
    helpers::FileDescriptor hold;
};

// Puts the page's file extension (built with the program and carried in it) into a folder of its own below
// `folder`, unless it is there already as it should be, and removes the folders of other builds that no
// running program holds. `folder` must lie outside everything the page may write.
Result<InstalledPageFiles> install_page_files_extension(const std::filesystem::path& folder);
// The same for the extension `bytes`.
Result<InstalledPageFiles> install_page_files_extension(const std::filesystem::path& folder, std::string_view bytes);

// Where the extension goes: this user's runtime folder (else the cache folder), under the application's name.
std::filesystem::path page_files_extension_home(const std::string& identifier);

// Hands a copy of `fd` to the page's extension under a new token, which it gives back.
std::string send_file_to_page(WebKitWebView* view, int fd);

// Hands `text` to the page the same way, in a file of memory, and gives its token; fails with the errno of making
// or filling that file.
Result<std::string> send_text_to_page(WebKitWebView* view, std::string_view text);

}  // namespace kestovar::shell
