#include "menu.h"

#include <array>

namespace app {
namespace {

using kestovar::shell::Shell;

struct Item {
    const char* id;    // nullptr: a separator
    const char* text;
    const char* accelerator;  // GTK accelerator text; nullptr: none
};

constexpr std::array<std::string_view, 11> forwarded_ids = {
    "quit", "discord", "settings", "save_file", "report_bug", "import_file", "export_file", "reset_project",
    "check_updates", "open_project_folder", "save_unfinished_package"};

struct MenuContext {
    Shell* shell;
    std::string id;
};

struct EditItem {
    const char* text;
    const char* accelerator;
    const char* command;  // a WebKit editing command; nullptr: a separator
};

// Window accelerators take keys before the web view, so the Edit items act on the page themselves.
constexpr std::array<EditItem, 7> edit_items = {{
    {"Undo", "<Primary>z", WEBKIT_EDITING_COMMAND_UNDO},
    {"Redo", "<Primary><Shift>z", WEBKIT_EDITING_COMMAND_REDO},
    {nullptr, nullptr, nullptr},
    {"Copy", "<Primary>c", WEBKIT_EDITING_COMMAND_COPY},
    {"Paste", "<Primary>v", WEBKIT_EDITING_COMMAND_PASTE},
    {"Cut", "<Primary>x", WEBKIT_EDITING_COMMAND_CUT},
    {"Select All", "<Primary>a", WEBKIT_EDITING_COMMAND_SELECT_ALL},
}};

void add_accelerator(GtkWidget* item, GtkAccelGroup* accelerators, const char* accelerator) {
    if (accelerator == nullptr) return;
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(accelerator, &key, &modifiers);
    if (key == 0) return;  // an accelerator that cannot be set leaves the item without one
    gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
}

GtkWidget* submenu(GtkWidget* bar, const char* title) {
    GtkWidget* top = gtk_menu_item_new_with_label(title);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    return menu;
}

void add_items(Shell& shell, GtkWidget* menu, GtkAccelGroup* accelerators, std::initializer_list<Item> items) {
    for (const Item& item : items) {
        if (item.id == nullptr) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text);
        gtk_widget_set_name(widget, item.id);
        add_accelerator(widget, accelerators, item.accelerator);
        auto* context = new MenuContext{&shell, item.id};
        g_signal_connect_data(widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                                  auto* c = static_cast<MenuContext*>(data);
                                  handle_menu_event(*c->shell, c->id);
                              }),
                              context, [](gpointer data, GClosure*) { delete static_cast<MenuContext*>(data); }, GConnectFlags{});
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
}

void add_edit_items(Shell& shell, GtkWidget* menu, GtkAccelGroup* accelerators) {
    for (const EditItem& item : edit_items) {
        if (item.command == nullptr) {
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text);
        add_accelerator(widget, accelerators, item.accelerator);
        g_object_set_data(G_OBJECT(widget), "kestovar-editing-command", const_cast<char*>(item.command));
        g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                             const auto* command = static_cast<const char*>(g_object_get_data(G_OBJECT(self), "kestovar-editing-command"));
                             webkit_web_view_execute_editing_command(static_cast<Shell*>(data)->view, command);
                         }),
                         &shell);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
}

}  // namespace

bool is_forwarded_menu_id(std::string_view id) {
    for (const auto forwarded : forwarded_ids)
        if (forwarded == id) return true;
    return false;
}

void handle_menu_event(Shell& shell, std::string_view id) {
    if (shell.window == nullptr) return;
    if (id == "hide") {
        gtk_window_iconify(GTK_WINDOW(shell.window));
    } else if (id == "show") {
        gtk_widget_show(shell.window);
        gtk_window_deiconify(GTK_WINDOW(shell.window));
        gtk_window_present(GTK_WINDOW(shell.window));
    } else if (is_forwarded_menu_id(id)) {
        shell.emit("menu-action", std::string(id));
    }
}

void install_menu_bar(Shell& shell) {
    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(GTK_WINDOW(shell.window), accelerators);
    g_object_unref(accelerators);
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_widget_set_name(bar, "kestovar-menu-bar");

    add_items(shell, submenu(bar, "Kestovar By Veltrane"), accelerators,
              {{"settings", "Settings", "<Primary>comma"},
               {"check_updates", "Check for Updates", nullptr},
               {"hide", "Hide", "<Primary>h"},
               {"show", "Show", nullptr},
               {"quit", "Quit", "<Primary>q"}});
    add_items(shell, submenu(bar, "File"), accelerators,
              {{"export_file", "Export File", "<Primary>e"},
               {"import_file", "Import File", "<Primary>i"},
               {"save_file", "Save File", "<Primary>s"},
               {nullptr, nullptr, nullptr},
               {"open_project_folder", "Open Project Folder", "<Primary><Shift>i"},
               {nullptr, nullptr, nullptr},
               {"save_unfinished_package", "Save Unfinished Package", nullptr},
               {"reset_project", "Reset Project", nullptr}});
    add_edit_items(shell, submenu(bar, "Edit"), accelerators);
    add_items(shell, submenu(bar, "Help"), accelerators, {{"report_bug", "Report Bug", nullptr}, {"discord", "Discord", nullptr}});

    gtk_box_pack_start(GTK_BOX(shell.layout), bar, FALSE, FALSE, 0);
}

}  // namespace app
