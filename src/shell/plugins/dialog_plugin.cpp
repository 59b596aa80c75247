/*
 * Shows the file choosers and message dialogs the page asks for, and answers when the user does.
 * dialog_command copies what a dialog needs out of the call and moves to the main loop, where
 * show_chooser or show_message reads the arguments and builds the dialog. A failure while reading
 * them is answered by dialog_command. Once the dialog is shown, its response handler gives the
 * answer, then frees the heap object it was passed and destroys the dialog.
 */
#include "dialog_plugin.h"

#include "arguments.h"
#include "gtk_main_window.h"
#include "task_runners.h"
#include "text.h"

#include <cctype>

namespace kestovar::shell {
namespace {

using json = nlohmann::json;

// Missing options, or options that are not an object, become an empty object, so every option then
// reads as absent.
json options_of(const json& args) {
    const auto found = args.find("options");
    return found != args.end() && found->is_object() ? *found : json::object();
}

// May be null, which GTK accepts: the dialog then simply has no parent window.
GtkWindow* parent_window(const Shell& shell) {
    const GtkMainWindow* window = gtk_window_of(shell);
    return window != nullptr ? window->gtk_window() : nullptr;
}

struct Filter {
    std::string name;
    std::vector<std::string> extensions;
};

// Absent filters give an empty list, and the chooser then filters nothing. One malformed entry
// fails the whole command before a dialog is built.
Result<std::vector<Filter>> filters_of(const json& options, const std::string& command) {
    KESTOVAR_TRY(filters, ipc::Arguments(command, options).optional<json>("filters"));
    std::vector<Filter> read;
    if (!filters) return read;
    if (!filters->is_array())
        return ipc::invalid_args("invalid args `filters` for command `" + command + "`: expected a list",
                                 ipc::ArgumentError::mistyped);
    for (const json& entry : *filters) {
        const ipc::Arguments filter_args(command, entry);
        KESTOVAR_TRY(name, filter_args.required<std::string>("name"));
        KESTOVAR_TRY(extensions, filter_args.required<std::vector<std::string>>("extensions"));
        read.push_back({std::move(name), std::move(extensions)});
    }
    return read;
}

void add_filters(GtkFileChooser* chooser, const std::vector<Filter>& filters) {
    for (const auto& [name, extensions] : filters) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, name.c_str());
        // Patterns within one filter are alternatives: a file is shown when it matches any of
        // them.
        for (const std::string& extension : extensions)
            gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
    }
}

// Starts the chooser where the page asks: in a folder, on a file, or (saving) with a proposed name.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, bool saving) {
    if (default_path.empty()) return;
    const std::filesystem::path path(default_path);
    // Passed so that a path that cannot be examined counts as false instead of throwing; the code
    // itself is not read.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error))
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    // A proposed name is for saving and need not exist, while opening can only select a file that
    // does. Saving to "/tmp/out/a.txt", where "/tmp/out" is a folder, starts there with "a.txt"
    // filled in; opening the same path selects the file if it exists, else just shows the folder.
    if (saving && path.has_filename())
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    else if (std::filesystem::exists(path, error))
        gtk_file_chooser_set_filename(chooser, path.c_str());
}

std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::filesystem::path> paths;
    // Both the list and its strings belong to the caller: each string is freed once copied, then
    // the list cells.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(names);
    return paths;
}

// Lives on the heap from show_chooser until the response handler deletes it. The flags stay false
// for a save dialog, which therefore answers a single path and grants it as a file.
struct ChooserRequest {
    Shell& shell;
    ipc::Responder respond;
    bool folders = false;
    bool multiple = false;
    bool recursive = false;
};

// The chooser's answer: null when cancelled, else the picked path(s), which join the scopes.
ipc::Reply answer_chooser(ChooserRequest& request, GtkFileChooser* chooser, int response) {
    // Closing the window also ends up here, as its response is not ACCEPT either.
    if (response != GTK_RESPONSE_ACCEPT) return ipc::Reply::success(nullptr);
    const std::vector<std::filesystem::path> picked = chosen_paths(chooser);
    if (picked.empty()) return ipc::Reply::success(nullptr);
    json names = json::array();
    for (const auto& path : picked) {
        // Linux paths can hold any bytes, but JSON strings must be UTF-8. All paths are checked
        // before any is granted, so one bad name leaves the scopes as they were.
        if (!helpers::is_valid_utf8(path.string()))
            return ipc::Reply::failure("the picked path is not valid UTF-8: " + path.string());
        names.push_back(path.string());
    }
    // Granted before the reply goes out, so the page can use a path as soon as it has it.
    allow_picked_paths(request.shell, picked, request.folders, request.recursive);
    // With multiple set, even a single pick is answered as a list; otherwise as a bare string.
    if (request.multiple) return ipc::Reply::success(names);
    return ipc::Reply::success(names.front());
}

// What a dialog needs of the call, kept until the user answers.
struct DialogCall {
    // The shell is only referred to and must outlive the dialog; args and respond are copies,
    // since the PluginCall may be gone by then.
    Shell& shell;
    json args;
    ipc::Responder respond;
};

// The dialog runs without a nested loop: the page's other commands go on being answered meanwhile.
Result<void> show_chooser(DialogCall& call, bool saving) {
    const std::string command = saving ? "save" : "open";
    const json options = options_of(call.args);
    const ipc::Arguments args(command, options);
    KESTOVAR_TRY(directory, args.optional<bool>("directory"));
    KESTOVAR_TRY(multiple, args.optional<bool>("multiple"));
    KESTOVAR_TRY(recursive, args.optional<bool>("recursive"));
    const bool folders = !saving && directory.value_or(false);
    const std::string fallback_title = saving ? "Save File" : folders ? "Open Folder" : "Open File";
    KESTOVAR_TRY(title, args.optional<std::string>("title"));
    KESTOVAR_TRY(filters, filters_of(options, command));
    KESTOVAR_TRY(default_path, args.optional<std::string>("defaultPath"));
    // Allocated after the last KESTOVAR_TRY on purpose: an early return below this line would leak
    // it.
    auto* request = new ChooserRequest{call.shell, call.respond};
    if (!saving) {
        request->folders = folders;
        request->multiple = multiple.value_or(false);
        request->recursive = recursive.value_or(false);
    }
    const GtkFileChooserAction action = saving    ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.value_or(fallback_title).c_str(), parent_window(call.shell),
                                                    action, "_Cancel", GTK_RESPONSE_CANCEL, saving ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    add_filters(chooser, filters);
    apply_default_path(chooser, default_path.value_or(""), saving);
    // GTK does not allow multiple selection when saving, and the flag is false there. The
    // overwrite question set next matters only when saving.
    gtk_file_chooser_set_select_multiple(chooser, request->multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // chosen_paths reads file names, which only local files are sure to have.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The unary plus makes the captureless lambda a plain function pointer, as G_CALLBACK needs,
    // so the request travels as the signal's data. The answer reads both the request and the
    // chooser's selection, so it must come before either is released.
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* widget, int response, gpointer data) {
                         auto* pending = static_cast<ChooserRequest*>(data);
                         pending->respond(answer_chooser(*pending, GTK_FILE_CHOOSER(widget), response));
                         delete pending;
                         gtk_widget_destroy(GTK_WIDGET(widget));
                     }),
                     request);
    gtk_widget_show(dialog);
    return {};
}

// An empty optional never equals a string, so a missing kind gives the info icon, as an unknown
// one does.
GtkMessageType message_type(const std::optional<std::string>& kind) {
    if (kind == "warning") return GTK_MESSAGE_WARNING;
    if (kind == "error") return GTK_MESSAGE_ERROR;
    return GTK_MESSAGE_INFO;
}

// The first label the page gave under any of `keys`, else `fallback`.
Result<std::string> label_of(const ipc::Arguments& args, std::initializer_list<const char*> keys,
                             const char* fallback) {
    // The order of keys is their precedence: with okLabel "Go" and yesButtonLabel "Sure" but no
    // okButtonLabel, the result is "Go".
    for (const char* key : keys) {
        KESTOVAR_TRY(label, args.optional<std::string>(key));
        if (label) return std::move(*label);
    }
    return std::string(fallback);
}

// A message with one button (message), or two (ask, confirm); answers true for the first button.
Result<void> show_message(DialogCall& call, const std::string& command, const char* yes_fallback,
                          const char* no_fallback) {
    const ipc::Arguments args(command, call.args);
    KESTOVAR_TRY(message, args.required<std::string>("message"));
    KESTOVAR_TRY(title, args.optional<std::string>("title"));
    KESTOVAR_TRY(kind, args.optional<std::string>("kind"));
    KESTOVAR_TRY(yes, label_of(args, {"okButtonLabel", "okLabel", "yesButtonLabel"}, yes_fallback));
    // Stays empty for a dialog with one button, which is what leaves the second one out below.
    std::optional<std::string> no;
    if (no_fallback != nullptr) {
        KESTOVAR_TRY(no_label, label_of(args, {"cancelButtonLabel", "cancelLabel", "noButtonLabel"}, no_fallback));
        no = std::move(no_label);
    }

    // With a title, the title is the main text and the message goes below it; without one, the
    // message is the main text. The "%s" keeps percent signs in the page's text from being read as
    // format directives.
    GtkWidget* dialog = gtk_message_dialog_new(parent_window(call.shell), GTK_DIALOG_MODAL, message_type(kind),
                                               GTK_BUTTONS_NONE, "%s", title ? title->c_str() : message.c_str());
    if (title) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", message.c_str());
    if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
    if (no) gtk_dialog_add_button(GTK_DIALOG(dialog), no->c_str(), GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(dialog), yes.c_str(), GTK_RESPONSE_YES);
    // Makes Enter choose the first label, although its button is added last.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    // A heap copy, because the DialogCall goes away with its main-loop task, before the user
    // answers.
    auto* respond = new ipc::Responder(call.respond);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* widget, int response, gpointer data) {
                         // Any response but YES answers false, including closing the window of a
                         // one-button message.
                         auto* pending = static_cast<ipc::Responder*>(data);
                         (*pending)(ipc::Reply::success(response == GTK_RESPONSE_YES));
                         delete pending;
                         gtk_widget_destroy(GTK_WIDGET(widget));
                     }),
                     respond);
    gtk_widget_show(dialog);
    return {};
}

// Dialogs are GTK work, so they are built on the main loop whichever thread the command came on.
PluginCommand dialog_command(std::function<Result<void>(DialogCall&)> show) {
    // The stored command can run many times, so show is copied into each task, not moved. The task
    // is mutable because show takes a DialogCall it may change.
    return [show = std::move(show)](PluginCall& call) {
        run_on_main([show, dialog = DialogCall{call.shell, call.request.args, call.respond}]() mutable {
            // Both show functions fail only before their handler is connected, so this reply is
            // never a second one.
            if (auto shown = show(dialog); !shown.ok()) dialog.respond(ipc::Reply::failure(std::move(shown).error()));
        });
    };
}

}  // namespace

// Grants each path by itself; recursive counts only for folders.
void allow_picked_paths(Shell& shell, const std::vector<std::filesystem::path>& picked, bool folders, bool recursive) {
    for (const auto& path : picked) {
        if (folders)
            shell.grant_picked_folder(path, recursive);
        else
            shell.grant_picked_file(path);
    }
}

// Spells each letter in both cases, because the glob match is case-sensitive: "pdf" gives
// "*.[pP][dD][fF]" and "7z" gives "*.7[zZ]".
std::string extension_pattern(const std::string& extension) {
    // Kept apart so that names without a dot match too.
    if (extension == "*") return "*";
    std::string pattern = "*.";
    for (const char c : extension) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const auto letter = static_cast<unsigned char>(c);
        if (std::isalpha(letter)) {
            pattern += '[';
            pattern += static_cast<char>(std::tolower(letter));
            pattern += static_cast<char>(std::toupper(letter));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // In brackets a glob character stands for itself: "a?" gives "*.[aA][?]".
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

Plugin make_dialog_plugin() {
    Plugin plugin;
    plugin.name = "dialog";
    plugin.commands["open"] = dialog_command([](DialogCall& call) { return show_chooser(call, false); });
    plugin.commands["save"] = dialog_command([](DialogCall& call) { return show_chooser(call, true); });
    // The null label makes this a one-button dialog; ask and confirm differ only in their command
    // name and default labels.
    plugin.commands["message"] =
        dialog_command([](DialogCall& call) { return show_message(call, "message", "OK", nullptr); });
    plugin.commands["ask"] = dialog_command([](DialogCall& call) { return show_message(call, "ask", "Yes", "No"); });
    plugin.commands["confirm"] =
        dialog_command([](DialogCall& call) { return show_message(call, "confirm", "OK", "Cancel"); });
    return plugin;
}

}  // namespace kestovar::shell
