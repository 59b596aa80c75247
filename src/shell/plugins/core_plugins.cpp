#include "core_plugins.h"

#include "arguments.h"

#include <glib.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

namespace kestovar::shell {
namespace {

// Adds a command that answers at once on the main thread.
template <typename F>
void add(Plugin& plugin, const std::string& name, F answer) {
    plugin.commands[name] = [name, answer](PluginCall& call) {
        try {
            call.respond(ipc::Reply::success(answer(call)));
        } catch (const ipc::InvalidArgs& error) {
            call.respond(ipc::Reply::failure(error.what()));
        }
    };
}

GtkWindow* main_window(PluginCall& call) { return GTK_WINDOW(call.shell.window); }

GdkWindowState window_state(PluginCall& call) {
    GdkWindow* window = gtk_widget_get_window(call.shell.window);
    return window != nullptr ? gdk_window_get_state(window) : static_cast<GdkWindowState>(0);
}

// Moves the window with the pointer, from where the pointer is now.
void begin_move_drag(GtkWidget* widget) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* pointer = gdk_seat_get_pointer(seat);
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gdk_window_begin_move_drag_for_device(window, pointer, 1, x, y, GDK_CURRENT_TIME);
}

void toggle_maximize(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
}

}  // namespace

std::optional<std::string> locale_tag(const char* posix_locale) {
    if (posix_locale == nullptr) return std::nullopt;
    std::string tag(posix_locale);
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
    for (char& c : tag)
        if (c == '_') c = '-';
    return tag;
}

void relaunch(Shell& shell) {
    std::vector<char*> argv;
    // The file at the path we started from: after an update that is the installed program.
    std::string program = shell.program_file.string();
    argv.push_back(program.data());
    std::vector<std::string> arguments(shell.options.arguments.begin() + (shell.options.arguments.empty() ? 0 : 1),
                                       shell.options.arguments.end());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    // An argument list, never a shell.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        shell.log("error", std::string("relaunch failed: ") + error->message);
        g_error_free(error);
        return;
    }
    exit_application(shell, 0);
}

void bring_to_front(Shell& shell) {
    if (shell.window == nullptr || !gtk_widget_get_visible(shell.window)) return;
    GdkWindow* window = gtk_widget_get_window(shell.window);
    const auto hidden = static_cast<GdkWindowState>(GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN);
    // Presenting would also restore a minimised window; one the user put away stays away.
    if (window == nullptr || (gdk_window_get_state(window) & hidden) != 0) return;
    gtk_window_present(GTK_WINDOW(shell.window));
}

Plugin make_event_plugin() {
    Plugin plugin{"event", {}, {}, {}};
    static std::uint64_t next_event_id = 1;
    add(plugin, "listen", [](PluginCall& call) {
        const ipc::Arguments args("listen", call.request.args);
        const auto event = args.required<std::string>("event");
        const auto handler = args.required<std::uint64_t>("handler");
        const std::uint64_t id = next_event_id++;
        call.shell.add_listener(event, id, handler);
        return nlohmann::json(id);
    });
    add(plugin, "unlisten", [](PluginCall& call) {
        const ipc::Arguments args("unlisten", call.request.args);
        const auto event = args.required<std::string>("event");
        const auto id = args.required<std::uint64_t>("eventId");
        call.shell.remove_listener(event, id);
        return nlohmann::json(nullptr);
    });
    const auto emit = [](PluginCall& call) {
        const auto event = ipc::Arguments("emit", call.request.args).required<std::string>("event");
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
    add(plugin, "is_maximized", [](PluginCall& call) { return nlohmann::json(static_cast<bool>(gtk_window_is_maximized(main_window(call)))); });
    add(plugin, "is_fullscreen", [](PluginCall& call) { return nlohmann::json((window_state(call) & GDK_WINDOW_STATE_FULLSCREEN) != 0); });
    add(plugin, "is_minimized", [](PluginCall& call) { return nlohmann::json((window_state(call) & GDK_WINDOW_STATE_ICONIFIED) != 0); });
    add(plugin, "is_focused", [](PluginCall& call) { return nlohmann::json(static_cast<bool>(gtk_window_is_active(main_window(call)))); });
    add(plugin, "is_visible", [](PluginCall& call) { return nlohmann::json(static_cast<bool>(gtk_widget_get_visible(call.shell.window))); });
    add(plugin, "minimize", [](PluginCall& call) { gtk_window_iconify(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "unminimize", [](PluginCall& call) { gtk_window_deiconify(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "maximize", [](PluginCall& call) { gtk_window_maximize(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "unmaximize", [](PluginCall& call) { gtk_window_unmaximize(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "toggle_maximize", [](PluginCall& call) { toggle_maximize(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "internal_toggle_maximize", [](PluginCall& call) { toggle_maximize(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "set_fullscreen", [](PluginCall& call) {
        if (ipc::Arguments("set_fullscreen", call.request.args).required<bool>("value")) gtk_window_fullscreen(main_window(call));
        else gtk_window_unfullscreen(main_window(call));
        return nlohmann::json(nullptr);
    });
    add(plugin, "show", [](PluginCall& call) { gtk_widget_show(call.shell.window); gtk_window_present(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "hide", [](PluginCall& call) { gtk_widget_hide(call.shell.window); return nlohmann::json(nullptr); });
    add(plugin, "set_focus", [](PluginCall& call) { gtk_window_present(main_window(call)); return nlohmann::json(nullptr); });
    add(plugin, "start_dragging", [](PluginCall& call) { begin_move_drag(call.shell.window); return nlohmann::json(nullptr); });
    add(plugin, "close", [](PluginCall& call) {
        // The answer goes out first; destroying the window then ends the application.
        GtkWidget* window = call.shell.window;
        run_on_main([window] { gtk_widget_destroy(window); });
        return nlohmann::json(nullptr);
    });
    add(plugin, "title", [](PluginCall& call) { return nlohmann::json(gtk_window_get_title(main_window(call))); });
    add(plugin, "inner_size", [](PluginCall& call) {
        const int scale = gtk_widget_get_scale_factor(call.shell.window);
        return nlohmann::json{{"width", gtk_widget_get_allocated_width(GTK_WIDGET(call.shell.view)) * scale},
                              {"height", gtk_widget_get_allocated_height(GTK_WIDGET(call.shell.view)) * scale}};
    });
    add(plugin, "scale_factor", [](PluginCall& call) { return nlohmann::json(gtk_widget_get_scale_factor(call.shell.window)); });
    return plugin;
}

Plugin make_app_plugin() {
    Plugin plugin{"app", {}, {}, {}};
    add(plugin, "name", [](PluginCall& call) { return nlohmann::json(call.shell.description.package_info.name); });
    add(plugin, "version", [](PluginCall& call) { return nlohmann::json(call.shell.description.config.version); });
    add(plugin, "identifier", [](PluginCall& call) { return nlohmann::json(call.shell.description.config.identifier); });
    add(plugin, "shell_version", [](PluginCall&) {
        return nlohmann::json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                              "." + std::to_string(webkit_get_micro_version()));
    });
    return plugin;
}

Plugin make_os_plugin() {
    Plugin plugin{"os", {}, {}, {}};
    add(plugin, "locale", [](PluginCall&) {
        const auto tag = locale_tag(std::setlocale(LC_MESSAGES, nullptr));
        return tag ? nlohmann::json(*tag) : nlohmann::json(nullptr);
    });
    return plugin;
}

Plugin make_clipboard_plugin() {
    Plugin plugin{"clipboard-manager", {}, {}, {}};
    add(plugin, "write_text", [](PluginCall& call) {
        const auto text = ipc::Arguments("write_text", call.request.args).required<std::string>("text");
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
        gtk_clipboard_store(clipboard);
        return nlohmann::json(nullptr);
    });
    add(plugin, "read_text", [](PluginCall&) {
        gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        nlohmann::json answer = text != nullptr ? nlohmann::json(text) : nlohmann::json(nullptr);
        g_free(text);
        return answer;
    });
    return plugin;
}

Plugin make_process_plugin() {
    Plugin plugin{"process", {}, {}, {}};
    add(plugin, "exit", [](PluginCall& call) {
        const int code = ipc::Arguments("exit", call.request.args).optional<int>("code").value_or(0);
        Shell& shell = call.shell;
        run_on_main([&shell, code] { exit_application(shell, code); });
        return nlohmann::json(nullptr);
    });
    add(plugin, "restart", [](PluginCall& call) {
        Shell& shell = call.shell;
        run_on_main([&shell] { relaunch(shell); });
        return nlohmann::json(nullptr);
    });
    return plugin;
}

}  // namespace kestovar::shell
