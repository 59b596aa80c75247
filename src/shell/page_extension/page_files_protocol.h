#pragma once

#include <gio/gunixfdlist.h>

#include <optional>
#include <string>

// What the host and the page's file extension agree on.
namespace kestovar::page_files {

// The host's message with one open file: parameters "(s)", the token the page's answer names; one fd.
inline constexpr const char* file_message = "kestovar:file";
// The page's message with one body it put into a file of memory: parameters "(s)", the token its command names
// the body by; one fd.
inline constexpr const char* body_message = "kestovar:body";
// The page's global: take(token, piece, done, fail), takeJson(token, done, fail), takeText(token, done, fail)
// and put(size, fill, done, fail).
inline constexpr const char* page_global = "__KESTOVAR_FILES__";
// Only pages of the application's own scheme get it.
inline constexpr const char* page_origin = "kestovar://localhost/";

// What both messages carry.
struct TokenFile {
    std::string token;
    int fd;  // a copy the receiver owns; -1 when it could not be made
};

// The parameters of a message under `token`.
inline GVariant* token_parameters(const std::string& token) { return g_variant_new("(s)", token.c_str()); }
// The file list of a message: a copy of `fd`. The caller unrefs it once the message is made.
inline GUnixFDList* one_file(int fd) {
    GUnixFDList* files = g_unix_fd_list_new();
    g_unix_fd_list_append(files, fd, nullptr);
    return files;
}

// The token and the file of a message; nothing when it does not carry them as agreed.
inline std::optional<TokenFile> token_file_of(GVariant* parameters, GUnixFDList* files) {
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")) || files == nullptr ||
        g_unix_fd_list_get_length(files) != 1)
        return std::nullopt;
    const char* token = nullptr;
    g_variant_get(parameters, "(&s)", &token);
    return TokenFile{token, g_unix_fd_list_get(files, 0, nullptr)};
}

}  // namespace kestovar::page_files
