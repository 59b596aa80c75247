#pragma once

// What the host and the page's file extension agree on.
namespace kestovar::page_files {

// The host's message with one open file: parameters "(s)", the token the page's answer names; one fd.
inline constexpr const char* file_message = "kestovar:file";
// The page's message with one body it put into a file of memory: parameters "(s)", the token its command names
// the body by; one fd.
inline constexpr const char* body_message = "kestovar:body";
// The page's global: take(token, piece, done, fail), takeJson(token, done, fail) and
// put(size, fill, done, fail).
inline constexpr const char* page_global = "__KESTOVAR_FILES__";
// Only pages of the application's own scheme get it.
inline constexpr const char* page_origin = "kestovar://localhost/";

}  // namespace kestovar::page_files
