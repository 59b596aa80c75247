/*
 * Builds the application menu from GTK actions and routes each activation. Menu entries become
 * actions named by their ids, and activating one reaches run_action, which either runs a WebKit
 * editing command on the window or passes the id to handle_menu_event. There "hide" and "show" act
 * on the window, and the ids in forwarded_ids are emitted as "menu-action". A new entry outside
 * the Edit menu therefore needs its id handled there as well, or choosing it does nothing. GTK
 * objects are reference counted: each step gives up its own reference once a parent holds the
 * object.
 */
#include "menu.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <string>

namespace kestovar::app {
namespace {

using kestovar::shell::Shell;

// One row of a menu given to submenu. The pointers are borrowed, and the rows here use string
// literals.
struct Item {
    const char* id;  // nullptr: a section break
    const char* text;
    const char* accelerator;  // GTK accelerator text; nullptr: none
};

// The order has no effect, since the lookup tries each id in turn. "hide" and "show" are absent
// because the host carries them out itself. The size must change with the list: a missing entry
// would leave an empty id at the end.
constexpr std::array<std::string_view, 11> forwarded_ids = {"quit",
                                                            "discord",
                                                            "settings",
                                                            "save_file",
                                                            "report_bug",
                                                            "import_file",
                                                            "export_file",
                                                            "reset_project",
                                                            "check_updates",
                                                            "open_project_folder",
                                                            "save_unfinished_package"};

// An Edit entry, which can have two accelerators at most, since the third place is needed for the
// closing nullptr.
struct EditItem {
    const char* id;
    const char* text;
    std::array<const char*, 3> accelerators;  // ends with nullptr
    const char* command;                      // a WebKit editing command
};

// Application accelerators take keys before the web view, so the Edit items act on the page themselves.
// Redo also takes Ctrl+Y, the key the page's own Edit menu shows for it.
constexpr std::array<EditItem, 6> edit_items = {{
    {"undo", "Undo", {"<Primary>z", nullptr, nullptr}, WEBKIT_EDITING_COMMAND_UNDO},
    {"redo", "Redo", {"<Primary><Shift>z", "<Primary>y", nullptr}, WEBKIT_EDITING_COMMAND_REDO},
    {"copy", "Copy", {"<Primary>c", nullptr, nullptr}, WEBKIT_EDITING_COMMAND_COPY},
    {"paste", "Paste", {"<Primary>v", nullptr, nullptr}, WEBKIT_EDITING_COMMAND_PASTE},
    {"cut", "Cut", {"<Primary>x", nullptr, nullptr}, WEBKIT_EDITING_COMMAND_CUT},
    {"select_all", "Select All", {"<Primary>a", nullptr, nullptr}, WEBKIT_EDITING_COMMAND_SELECT_ALL},
}};

// What an action needs when it is activated. One is allocated per action and freed with its signal
// handler; the shell is borrowed and must outlive it.
struct ActionContext {
    Shell* shell;
    std::string id;
    const char* editing_command;  // nullptr: a menu id
};

// The signal's own arguments are unused because the context already carries the id. An editing
// command is dropped when there is no window.
void run_action(GSimpleAction*, GVariant*, gpointer data) {
    const auto* context = static_cast<const ActionContext*>(data);
    if (context->editing_command == nullptr)
        handle_menu_event(*context->shell, context->id);
    else if (shell::MainWindow* window = context->shell->window())
        window->run_editing_command(context->editing_command);
}

// `accelerators` ends with nullptr; nullptr itself: none.
void add_action(GtkApplication* application, Shell& shell, const char* id, const char* const* accelerators,
                const char* editing_command) {
    // The null parameter type makes an action that is activated without a value.
    GSimpleAction* action = g_simple_action_new(id, nullptr);
    auto* context = new ActionContext{&shell, id, editing_command};
    // The lambda is the closure's destroy notice: it frees the context when the handler goes away,
    // so the context lasts exactly as long as something can call run_action with it.
    g_signal_connect_data(
        action, "activate", G_CALLBACK(run_action), context,
        [](gpointer data, GClosure*) { delete static_cast<ActionContext*>(data); }, GConnectFlags{});
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    // The application holds its own reference by now, so this one is given up.
    g_object_unref(action);
    // A row without an accelerator arrives here as {nullptr, nullptr}, so the first element is
    // tested as well as the pointer.
    if (accelerators == nullptr || accelerators[0] == nullptr) return;
    // Actions of the application are addressed with the "app." prefix: "quit" is registered under
    // its bare id but is "app.quit" for accelerators and menu entries.
    const std::string name = std::string("app.") + id;
    gtk_application_set_accels_for_action(application, name.c_str(), accelerators);
}

// A submenu of sections; a null id starts a new section (a separator where menus are drawn).
GMenu* submenu(GtkApplication* application, Shell& shell, std::initializer_list<Item> items) {
    GMenu* menu = g_menu_new();
    GMenu* section = g_menu_new();
    // Captures `section` by reference, so each call closes the section current at that moment. The
    // menu takes its own reference, and the local one is dropped.
    const auto close_section = [&] {
        g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
    };
    for (const Item& item : items) {
        // The rows settings, check_updates, break, hide, show, break, quit give three sections of
        // two, two and one entries.
        if (item.id == nullptr) {
            close_section();
            section = g_menu_new();
            continue;
        }
        // A local array is enough, because GTK reads the accelerators during the call.
        const std::array<const char*, 2> accelerators = {item.accelerator, nullptr};
        add_action(application, shell, item.id, accelerators.data(), nullptr);
        g_menu_append(section, item.text, (std::string("app.") + item.id).c_str());
    }
    // No break row follows the last section, so it is closed here; a list without breaks, such as
    // Help, becomes a single section.
    close_section();
    return menu;
}

// These entries carry an editing command, so their activation never reaches handle_menu_event.
// They are appended straight to the menu without sections.
GMenu* edit_menu(GtkApplication* application, Shell& shell) {
    GMenu* menu = g_menu_new();
    for (const EditItem& item : edit_items) {
        add_action(application, shell, item.id, item.accelerators.data(), item.command);
        g_menu_append(menu, item.text, (std::string("app.") + item.id).c_str());
    }
    return menu;
}

// Takes over the caller's reference to `menu`, which lets the result of submenu or edit_menu be
// passed in directly. The caller must not use `menu` afterwards.
void append_submenu(GMenu* bar, const char* title, GMenu* menu) {
    g_menu_append_submenu(bar, title, G_MENU_MODEL(menu));
    g_object_unref(menu);
}

}  // namespace

bool is_forwarded_menu_id(std::string_view id) {
    for (const auto forwarded : forwarded_ids)
        if (forwarded == id) return true;
    return false;
}

void handle_menu_event(Shell& shell, std::string_view id) {
    shell::MainWindow* window = shell.window();
    // Without a window the event is dropped, even for ids that would only be emitted.
    if (window == nullptr) return;
    if (id == "hide") {
        window->minimize();
    } else if (id == "show") {
        window->unminimize();
        window->show();
    } else if (is_forwarded_menu_id(id)) {
        shell.emit("menu-action", std::string(id));
    }
}

void install_application_menu(Shell& shell) {
    // Registered without a unique name: a second run is its own application. Without a session bus the
    // application still works; only the export of its menu to the desktop is lost.
    GtkApplication* application = gtk_application_new("com.veltrane.KestovarByVeltrane", G_APPLICATION_NON_UNIQUE);
    GError* error = nullptr;
    // The application must be registered before a menu bar can be set on it. A failure is not
    // fatal: it is logged as a warning, and the host goes on without this menu and its
    // accelerators.
    if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
        shell.log("warn", std::string("the application menu is not available: ") + error->message);
        g_error_free(error);
        g_object_unref(application);
        return;
    }
    GMenu* bar = g_menu_new();
    append_submenu(bar, "Kestovar By Veltrane",
                   submenu(application, shell,
                           {{"settings", "Settings", "<Primary>comma"},
                            {"check_updates", "Check for Updates", nullptr},
                            {nullptr, nullptr, nullptr},
                            {"hide", "Hide", "<Primary>h"},
                            {"show", "Show", nullptr},
                            {nullptr, nullptr, nullptr},
                            {"quit", "Quit", "<Primary>q"}}));
    append_submenu(bar, "File",
                   submenu(application, shell,
                           {{"export_file", "Export File", "<Primary>e"},
                            {"import_file", "Import File", "<Primary>i"},
                            {"save_file", "Save File", "<Primary>s"},
                            {nullptr, nullptr, nullptr},
                            {"open_project_folder", "Open Project Folder", "<Primary><Shift>i"},
                            {nullptr, nullptr, nullptr},
                            {"save_unfinished_package", "Save Unfinished Package", nullptr},
                            {"reset_project", "Reset Project", nullptr}}));
    // Built from its own table, because these entries need editing commands and Redo needs two
    // accelerators, which an Item cannot hold.
    append_submenu(bar, "Edit", edit_menu(application, shell));
    append_submenu(
        bar, "Help",
        submenu(application, shell, {{"report_bug", "Report Bug", nullptr}, {"discord", "Discord", nullptr}}));
    gtk_application_set_menubar(application, G_MENU_MODEL(bar));
    // The application keeps the menu bar alive from here on.
    g_object_unref(bar);
    // A plain window of the application gets its accelerators but draws no menu bar. The window keeps
    // the application for the life of the process.
    if (shell::MainWindow* window = shell.window()) window->join_application(application);
    g_object_unref(application);
}

}  // namespace kestovar::app
