/*
 * Builds the event, window, app, os, clipboard-manager and process plugins, each a table from
 * command name to handler. Every command is registered through add, which runs a lambda and turns
 * its result into the reply, so the lambdas only read arguments, act on the shell, window or
 * desktop, and return JSON. Commands with nothing to tell answer null. Exit and restart hand their
 * effect to run_on_main instead of calling the shell directly.
 */
#include "core_plugins.h"

#include "arguments.h"
#include "task_runners.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace kestovar::shell {
namespace {

// Adds a command that answers at once on the main thread: its value, or its rejection.
template <typename F>
void add(Plugin& plugin, const std::string& name, F answer) {
    // The lambda is copied into the stored command and runs on each call, long after the function
    // that made the plugin has returned, so it must not refer to that function's locals. A lambda
    // may return plain JSON, which converts to a Result here; those that can fail declare Result
    // themselves.
    plugin.commands[name] = [answer](PluginCall& call) {
        Result<nlohmann::json> answered = answer(call);
        call.respond(answered.ok() ? ipc::Reply::success(std::move(answered).value())
                                   : ipc::Reply::failure(std::move(answered).error()));
    };
}

// Needs a shell that has a window: the pointer is dereferenced as it comes.
MainWindow& window_of(PluginCall& call) { return *call.shell.window(); }

void toggle_maximize(MainWindow& window) {
    if (window.is_maximized())
        window.unmaximize();
    else
        window.maximize();
}

}  // namespace

// Makes a language tag from a POSIX locale by cutting the charset and modifier and turning
// underscores into hyphens: "de_AT.UTF-8@euro" is cut at the dot to "de_AT" and becomes "de-AT".
// Without a dot or an at sign, find_first_of gives npos and substr keeps the whole string.
std::optional<std::string> locale_tag(const char* posix_locale) {
    if (posix_locale == nullptr) return std::nullopt;
    std::string tag(posix_locale);
    tag = tag.substr(0, tag.find_first_of(".@"));
    // Tested after the cut, so that "C.UTF-8" counts as no locale just as "C" does.
    if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

Plugin make_event_plugin() {
    Plugin plugin{"event", {}, {}, {}};
    // Static, so ids go on rising even if the plugin is made again. The plain increment relies on
    // these commands running on one thread.
    static std::uint64_t next_event_id = 1;
    add(plugin, "listen", [](PluginCall& call) -> Result<nlohmann::json> {
        const ipc::Arguments args("listen", call.request.args);
        KESTOVAR_TRY(event, args.required<std::string>("event"));
        KESTOVAR_TRY(handler, args.required<std::uint64_t>("handler"));
        // Two numbers are in play: handler comes from the page, while this id is made here and
        // returned, and unlisten expects it back as eventId.
        const std::uint64_t id = next_event_id++;
        call.shell.add_listener(event, id, handler);
        return nlohmann::json(id);
    });
    add(plugin, "unlisten", [](PluginCall& call) -> Result<nlohmann::json> {
        const ipc::Arguments args("unlisten", call.request.args);
        KESTOVAR_TRY(event, args.required<std::string>("event"));
        KESTOVAR_TRY(id, args.required<std::uint64_t>("eventId"));
        call.shell.remove_listener(event, id);
        return nlohmann::json(nullptr);
    });
    // One lambda serves both emit and emit_to. A missing payload is sent on as null.
    const auto emit = [](PluginCall& call) -> Result<nlohmann::json> {
        KESTOVAR_TRY(event, ipc::Arguments("emit", call.request.args).required<std::string>("event"));
        const auto payload = call.request.args.value("payload", nlohmann::json());
        call.shell.emit(event, payload, false);
        return nlohmann::json(nullptr);
    };
    add(plugin, "emit", emit);
    add(plugin, "emit_to", emit);
    return plugin;
}

Plugin make_window_plugin() {
    Plugin plugin{"window", {}, {}, {}};
    // Capturing plugin by reference works because question and action are called only while this
    // function runs. The inner lambdas outlive it, so they capture just the pointer, by value.
    const auto question = [&plugin](const std::string& name, bool (MainWindow::*ask)() const) {
        add(plugin, name, [ask](PluginCall& call) { return nlohmann::json((window_of(call).*ask)()); });
    };
    // Takes a plain function pointer, so the lambdas passed as act can capture nothing; all they
    // get is the window.
    const auto action = [&plugin](const std::string& name, void (*act)(MainWindow&)) {
        add(plugin, name, [act](PluginCall& call) {
            act(window_of(call));
            return nlohmann::json(nullptr);
        });
    };
    question("is_maximized", &MainWindow::is_maximized);
    question("is_fullscreen", &MainWindow::is_fullscreen);
    question("is_minimized", &MainWindow::is_minimized);
    question("is_focused", &MainWindow::is_focused);
    question("is_visible", &MainWindow::is_visible);
    action("minimize", [](MainWindow& window) { window.minimize(); });
    action("unminimize", [](MainWindow& window) { window.unminimize(); });
    action("maximize", [](MainWindow& window) { window.maximize(); });
    action("unmaximize", [](MainWindow& window) { window.unmaximize(); });
    action("toggle_maximize", toggle_maximize);
    action("internal_toggle_maximize", toggle_maximize);
    action("show", [](MainWindow& window) { window.show(); });
    action("hide", [](MainWindow& window) { window.hide(); });
    action("set_focus", [](MainWindow& window) { window.focus(); });
    action("start_dragging", [](MainWindow& window) { window.start_dragging(); });
    // The answer goes out first; closing the window then ends the application.
    action("close", [](MainWindow& window) { window.close(); });
    add(plugin, "set_fullscreen", [](PluginCall& call) -> Result<nlohmann::json> {
        KESTOVAR_TRY(value, ipc::Arguments("set_fullscreen", call.request.args).required<bool>("value"));
        window_of(call).set_fullscreen(value);
        return nlohmann::json(nullptr);
    });
    add(plugin, "title", [](PluginCall& call) { return nlohmann::json(window_of(call).title()); });
    add(plugin, "inner_size", [](PluginCall& call) {
        const MainWindow::Size size = window_of(call).inner_size();
        return nlohmann::json{{"width", size.width}, {"height", size.height}};
    });
    add(plugin, "scale_factor", [](PluginCall& call) { return nlohmann::json(window_of(call).scale_factor()); });
    return plugin;
}

Plugin make_app_plugin() {
    Plugin plugin{"app", {}, {}, {}};
    add(plugin, "name", [](PluginCall& call) { return nlohmann::json(call.shell.description().package_info.name); });
    add(plugin, "version", [](PluginCall& call) { return nlohmann::json(call.shell.description().config.version); });
    add(plugin, "identifier",
        [](PluginCall& call) { return nlohmann::json(call.shell.description().config.identifier); });
    // These calls report the WebKitGTK library loaded at run time, which can differ from the
    // headers used to build.
    add(plugin, "shell_version", [](PluginCall&) {
        return nlohmann::json(std::to_string(webkit_get_major_version()) + "." +
                              std::to_string(webkit_get_minor_version()) + "." +
                              std::to_string(webkit_get_micro_version()));
    });
    return plugin;
}

Plugin make_os_plugin() {
    Plugin plugin{"os", {}, {}, {}};
    add(plugin, "locale", [](PluginCall&) {
        // With a null locale, setlocale only queries. Its string belongs to the C library and a
        // later setlocale may change it, but locale_tag copies it at once. A process that never
        // set its locale reports "C", which is answered as null.
        const auto tag = locale_tag(std::setlocale(LC_MESSAGES, nullptr));
        return tag ? nlohmann::json(*tag) : nlohmann::json(nullptr);
    });
    return plugin;
}

Plugin make_clipboard_plugin() {
    Plugin plugin{"clipboard-manager", {}, {}, {}};
    add(plugin, "write_text", [](PluginCall& call) -> Result<nlohmann::json> {
        KESTOVAR_TRY(text, ipc::Arguments("write_text", call.request.args).required<std::string>("text"));
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        // GTK copies the text, so the local string may go afterwards. Storing it then asks the
        // desktop's clipboard manager to keep it after the application exits.
        gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
        gtk_clipboard_store(clipboard);
        return nlohmann::json(nullptr);
    });
    add(plugin, "read_text", [](PluginCall&) {
        // Runs the main loop while it waits for the clipboard's owner, so other events can be
        // handled before it returns. It gives null when there is no text; otherwise the string is
        // ours to free, and g_free accepts both.
        gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        nlohmann::json answer = text != nullptr ? nlohmann::json(text) : nlohmann::json(nullptr);
        g_free(text);
        return answer;
    });
    return plugin;
}

Plugin make_process_plugin() {
    Plugin plugin{"process", {}, {}, {}};
    add(plugin, "exit", [](PluginCall& call) -> Result<nlohmann::json> {
        KESTOVAR_TRY(asked_code, ipc::Arguments("exit", call.request.args).optional<int>("code"));
        const int code = asked_code.value_or(0);
        Shell& shell = call.shell;
        // The task takes the shell by reference and the code by value, not the call, which may be
        // gone when it runs. The shell must outlive the task.
        run_on_main([&shell, code] { shell.exit(code); });
        return nlohmann::json(nullptr);
    });
    add(plugin, "restart", [](PluginCall& call) {
        Shell& shell = call.shell;
        run_on_main([&shell] { shell.relaunch(); });
        return nlohmann::json(nullptr);
    });
    return plugin;
}

}  // namespace kestovar::shell
