#pragma once

// What the host and the page's file extension agree on.
namespace kestovar::page_files {

// The host's message with one open file: parameters "(s)", the token the page's answer names; one fd.
inline constexpr const char* file_message = "kestovar:file";
// The page's global through which its code takes a file: take(token, resolve, reject).
inline constexpr const char* page_global = "__KESTOVAR_FILES__";
// Only pages of the application's own scheme get it.
inline constexpr const char* page_origin = "kestovar://localhost/";

}  // namespace kestovar::page_files
