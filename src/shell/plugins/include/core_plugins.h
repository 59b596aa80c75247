#pragma once

#include "shell.h"

namespace kestovar::shell {

// The window shell's own areas: events, the page's window, application facts.
Plugin make_event_plugin();
Plugin make_window_plugin();
Plugin make_app_plugin();

// Plugins of the page's machine facts, clipboard and process.
Plugin make_os_plugin();
Plugin make_clipboard_plugin();
Plugin make_process_plugin();

// The page's locale as a BCP-47 tag ("en-US") from the process locale, or nothing.
std::optional<std::string> locale_tag(const char* posix_locale);

}  // namespace kestovar::shell
