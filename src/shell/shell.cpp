/*
 * Puts the application's window together, loads its page and runs the GTK loop until the
 * application ends. run sets up the plugins, builds the window with its web context and page
 * scripts, starts the load, calls the setup hooks and shows the window; a failed plugin or hook
 * ends it before the loop. The ShellState behind the Shell holds what these steps share, and
 * signal handlers and scheme callbacks keep plain pointers to both, so neither may move or go away
 * while the window lives. Events for the page leave as script calls or wait in a queue for a
 * listener.
 */
#include "shell.h"

#include "app_scheme.h"
#include "command_scheme.h"
#include "gtk_main_window.h"
#include "page_files.h"
#include "process_start.h"
#include "shell_state.h"
#include "startup_steps.h"

#include <sys/utsname.h>

#include <chrono>
#include <cmath>
#include <iostream>

namespace kestovar {
// The shell's own page scripts (scripts/first-paint.js), generated at build time.
std::vector<GlobalScript> shell_own_scripts();
}  // namespace kestovar

namespace kestovar::shell {
namespace {

// The facts are built as JSON and dumped into the script, so quotes or backslashes in a system
// string are escaped and cannot break the statement.
std::string facts_script(const Shell&) {
    struct utsname system {};
    uname(&system);
    nlohmann::json facts = {
        {"windowLabel", "main"},
        {"pathSep", "/"},
        {"pathDelimiter", ":"},
        {"os",
         {{"platform", "linux"},
          {"arch", system.machine},
          {"version", system.release},
          {"type", "linux"},
          {"family", "unix"},
          {"eol", "\n"},
          {"exeExtension", ""}}},
    };
    // Left out when the start time cannot be read, so page code must allow for its absence.
    if (const auto started = process_start_epoch_ms()) facts["processStart"] = *started;
    return "window.__KESTOVAR_FACTS__ = Object.freeze(" + facts.dump() + ");";
}

void add_script(WebKitUserContentManager* manager, const std::string& source) {
    // Injection at document start puts these scripts ahead of the page's own. Frames inside the
    // page do not get them.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

// The main frame stays on our scheme; new windows and navigation elsewhere are refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // TRUE tells WebKit that the decision has been made here; the FALSE at the end leaves it to
    // WebKit's default handling.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string prefix = std::string(app_origin) + "/";
        if (uri == nullptr || std::string_view(uri).substr(0, prefix.size()) != prefix) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

// Everything here has to be in place before the first load, since the web process takes its
// extension directory and storage from the context. The caller owns the returned reference.
WebKitWebContext* create_context(Shell& shell) {
    ShellState& state = state_of(shell);
    // Creates missing parent folders as well, and throws on failure because no error code is
    // passed.
    std::filesystem::create_directories(state.folders.web_data);
    const std::string data = (state.folders.web_data / "data").string();
    const std::string cache = (state.folders.web_data / "cache").string();
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    // A failure is logged and the window still opens; the page then goes without files handed to
    // it.
    auto extension = install_page_files_extension(page_files_extension_home(state.description.config.identifier));
    if (extension.ok()) {
        webkit_web_context_set_web_extensions_directory(context, extension.value().folder.c_str());
        state.page_files_hold = std::move(extension.value().hold);
    } else {
        state.log("error", "the page cannot be handed files: " + extension.error());
    }

    webkit_web_context_register_uri_scheme(
        context, app_scheme,
        [](WebKitURISchemeRequest* request, gpointer data) {
            Shell& shell = *static_cast<Shell*>(data);
            // One scheme serves both commands and the application's content, so the path decides
            // between them. A null path is ruled out before is_command_request sees it.
            const char* path = webkit_uri_scheme_request_get_path(request);
            if (path != nullptr && is_command_request(path))
                handle_command_request(request, shell);
            else
                handle_app_scheme(request, shell);
        },
        &shell, nullptr);
    // Secure makes WebKit treat the scheme like https, for mixed content for instance;
    // CORS-enabled lets requests from other origins reach it under the CORS rules.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
    // With the setting off, the asset scheme is not registered at all, so handle_asset_scheme is
    // never reached from this context.
    if (state.description.config.security.asset_protocol_enabled) {
        webkit_web_context_register_uri_scheme(
            context, asset_scheme,
            [](WebKitURISchemeRequest* request, gpointer data) {
                handle_asset_scheme(request, *static_cast<Shell*>(data));
            },
            &shell, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, asset_scheme);
    }

    if (state.options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        // The unary plus turns a captureless lambda into a plain function pointer, which
        // G_CALLBACK can cast. What the handler needs comes in through the data pointer.
        g_signal_connect(
            context, "automation-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                const SemanticVersion& version = static_cast<Shell*>(data)->description().package_info.version;
                auto* info = webkit_application_info_new();
                webkit_application_info_set_name(info, "kestovar");
                webkit_application_info_set_version(info, version.major, version.minor, version.patch);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                // An automation session that asks for a web view gets the one in our window, not a
                // new one; the answer is null while no window exists.
                g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) {
                                     const GtkMainWindow* window = gtk_window_of(*static_cast<Shell*>(d));
                                     return window != nullptr ? window->web_view() : nullptr;
                                 }),
                                 data);
            }),
            &shell);
    }
    return context;
}

void create_main_window(Shell& shell) {
    ShellState& state = state_of(shell);
    // Only the first configured window is used, and front() requires that the list is not empty.
    const WindowConfig& config = state.description.config.windows.front();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_deletable(GTK_WINDOW(window), config.closable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    if (config.center) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    if (config.maximized) gtk_window_maximize(GTK_WINDOW(window));
    if (config.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window));

    const RgbaImage icon = state.description.default_window_icon;
    // Wraps the pixels without copying them: four bytes a pixel, so a 32-pixel row takes 128
    // bytes. With no free function given, the pixels stay with their owner and must remain valid
    // as long as the icon is used.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                 icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
    g_object_unref(pixbuf);

    WebKitWebContext* context = create_context(shell);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Scripts run in the order they are added. The facts come first so that the later ones can
    // read them, then the test flag, the global scripts, the plugins' scripts and last the shell's
    // own.
    add_script(content, facts_script(shell));
    if (state.options.test_hooks) add_script(content, "window.__KESTOVAR_TEST_HOOKS__ = true;");
    if (state.description.config.with_global_script_api)
        for (const GlobalScript& script : state.description.global_scripts)
            add_script(content, std::string(script.source));
    for (const Plugin& plugin : state.plugins)
        for (const std::string& script : plugin.page_scripts) add_script(content, script);
    for (const GlobalScript& script : shell_own_scripts()) add_script(content, std::string(script.source));

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, config.devtools);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);

    // The context, the content manager and the automation flag can be set only while the view is
    // constructed, so they are passed here and not through setters.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, "is-controlled-by-automation",
                                              static_cast<gboolean>(state.options.automation), nullptr));
    // The view holds its own references by now; these three calls give up ours.
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
    // Returning null creates no view when the page asks for a new window, in addition to the
    // refusal in on_decide_policy.
    g_signal_connect(
        view, "create",
        G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }), nullptr);
    // When the page closes itself, the window is destroyed, and its destroy handler below then
    // ends the event loop.
    g_signal_connect(view, "close",
                     G_CALLBACK(+[](WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }),
                     window);
    // The return value tells WebKit whether the message was taken; this handler gets the state as
    // its data, while most others get the shell.
    g_signal_connect(view, "user-message-received",
                     G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer data) -> gboolean {
                         return static_cast<ShellState*>(data)->body_transfers.receive(message);
                     }),
                     &state);

    // A minimum that is not configured is passed as -1, which leaves that side to GTK.
    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // The minimum applies to the inner size; geometry hints would also count the client-side frame.
    gtk_widget_set_size_request(layout, config.min_width.value_or(-1), config.min_height.value_or(-1));
    gtk_box_pack_end(GTK_BOX(layout), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), layout);
    g_signal_connect(window, "configure-event",
                     G_CALLBACK(+[](GtkWidget* widget, GdkEventConfigure* event, gpointer data) -> gboolean {
                         // GTK reports logical pixels and the page is sent device pixels: 800 by
                         // 600 at scale 2 goes out as 1600 by 1200.
                         const int scale = gtk_widget_get_scale_factor(widget);
                         // The false argument drops the event when nobody listens, so a page that
                         // starts listening later gets no backlog of old sizes.
                         static_cast<Shell*>(data)->emit(
                             "kestovar://resize", {{"width", event->width * scale}, {"height", event->height * scale}},
                             false);
                         // Lets GTK go on with its own handling of the new size.
                         return FALSE;
                     }),
                     &shell);
    // Closing the window ends the application.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
    // Set last: until this line window() is null and run_page_callback drops its calls.
    state.main_window = std::make_unique<GtkMainWindow>(window, view);
}

// The web process starts with the load; its start-up then overlaps the rest of ours. No command of the page is
// handled before the event loop runs, so the setup hooks still come first.
void load_page(Shell& shell) {
    const WindowConfig& config = shell.description().config.windows.front();
    const std::string url = std::string(app_origin) + "/" + config.url;
    webkit_web_view_load_uri(gtk_window_of(shell)->web_view(), url.c_str());
    // Without a start time the load still goes ahead; only the timing lines are missing from the
    // log.
    if (const auto started = process_start_epoch_ms()) {
        // The start time is on the wall clock, so the present must be read from the wall clock
        // too; a steady clock has another zero point and the difference would mean nothing.
        const auto now =
            std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
        shell.log("info", "[startup] the page's load began " + std::to_string(std::lround(now - *started)) +
                              " ms after the process started (" + startup_steps_text(*started) + ")");
        shell.log("info", "[startup] the main thread's processor time at the end of each step (" +
                              startup_steps_cpu_text() + ")");
    }
}

// GTK loads its theme a second time for the dark variant, 20 to 30 ms of the main thread: done once the page's
// load has begun, while the web process starts. The web view passes the change on to its page at once, ahead of
// anything the page loads, so the page's colour scheme is the window's from its first style on.
void apply_window_theme(const Shell& shell) {
    const WindowConfig& config = shell.description().config.windows.front();
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", config.theme == Theme::dark, nullptr);
}

void show_window(Shell& shell) {
    const WindowConfig& config = shell.description().config.windows.front();
    // Dereferenced without a test, so create_main_window must have run before.
    const GtkMainWindow& window = *gtk_window_of(shell);
    if (config.visible) gtk_widget_show_all(window.widget());
    if (config.focus) gtk_window_present(window.gtk_window());
}

}  // namespace

std::filesystem::path started_program_file() {
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, its own path is used, which still leads to the running
    // program.
    return error ? std::filesystem::path("/proc/self/exe") : file;
}

// Members are initialised in the order they are declared, not in the order of this list. The
// scopes need description, folders and picked_paths, which are therefore declared ahead of them.
// The trailing underscores matter: inside the list, plain description and folders mean the filled
// members and not the parameters that were just moved from. The access policy is dereferenced and
// must not be null. A builder without a log sink gets one that writes to standard error.
ShellState::ShellState(AppDescription description_, ShellFolders folders_, ShellOptions options_, ShellBuilder builder)
    : description(std::move(description_)),
      folders(std::move(folders_)),
      options(std::move(options_)),
      fs_scope(*description.access_policy, ScopeFolders{folders.app_data, folders.app_local_data, folders.download},
               picked_paths),
      asset_scope(description.config.security.asset_protocol_scope,
                  ScopeFolders{folders.app_data, folders.app_local_data, folders.download}, picked_paths),
      plugins(std::move(builder.plugins)),
      host_commands(std::move(builder.host_commands)),
      setup_hooks(std::move(builder.setup_hooks)),
      log(builder.log ? std::move(builder.log) : LogSink([](std::string_view level, const std::string& message) {
          std::cerr << "[" << level << "] " << message << '\n';
      })) {}

// With two plugins of one name the first registered wins. The pointer leads into the vector and is
// valid only until that vector changes; an unknown name gives null.
const Plugin* ShellState::find_plugin(const std::string& name) const {
    for (const Plugin& plugin : plugins)
        if (plugin.name == name) return &plugin;
    return nullptr;
}

ShellState& state_of(Shell& shell) { return *shell.state_; }
const ShellState& state_of(const Shell& shell) { return *shell.state_; }

Shell::Shell(AppDescription description, ShellFolders folders, ShellOptions options, ShellBuilder builder)
    : state_(std::make_unique<ShellState>(std::move(description), std::move(folders), std::move(options),
                                          std::move(builder))) {}

// Defined in this file because destroying the unique_ptr needs the complete ShellState type.
Shell::~Shell() = default;

const AppDescription& Shell::description() const { return state_->description; }
const ShellFolders& Shell::folders() const { return state_->folders; }
void Shell::log(std::string_view level, const std::string& message) const { state_->log(level, message); }
const FsScope& Shell::fs_scope() const { return state_->fs_scope; }
// Both scopes were built with picked_paths, so one grant reaches fs_scope and asset_scope alike.
void Shell::grant_picked_file(const std::filesystem::path& path) { state_->picked_paths.add_file(path); }
void Shell::grant_picked_folder(const std::filesystem::path& path, bool recursive) {
    state_->picked_paths.add_folder(path, recursive);
}
MainWindow* Shell::window() const { return state_->main_window.get(); }

void Shell::run_page_callback(std::uint64_t handler, const nlohmann::json& payload) {
    // With no window the call is dropped, and the caller is not told.
    if (!state_->main_window) return;
    // The guard makes this a no-op on a page that has not defined the internals. JSON can stand as
    // a script expression, so handler 7 with payload {"a":1} becomes runCallback(7, {"a":1}).
    state_->main_window->run_script("window.__KESTOVAR_INTERNALS__ && window.__KESTOVAR_INTERNALS__.runCallback(" +
                                    std::to_string(handler) + ", " + payload.dump() + ");");
}

// Each listener of the event gets the payload together with its own id. Delivered means that a
// listener was registered and its script call issued, not that the page has run the callback.
void Shell::emit(const std::string& event, const nlohmann::json& payload, bool queue_until_heard) {
    bool delivered = false;
    for (const ShellState::Listener& listener : state_->listeners) {
        if (listener.event != event) continue;
        run_page_callback(listener.handler, {{"event", event}, {"id", listener.event_id}, {"payload", payload}});
        delivered = true;
    }
    if (!delivered && queue_until_heard) state_->pending_events.emplace_back(event, payload);
}

void Shell::add_listener(const std::string& event, std::uint64_t event_id, std::uint64_t handler) {
    state_->listeners.push_back({event, event_id, handler});
    // Events sent before the page listened are delivered now, in order.
    std::vector<std::pair<std::string, nlohmann::json>> waiting;
    // Swapping the queue out lets events of other names go back into it, in their old order, while
    // the loop walks the former list. With a, b, a waiting, a new listener for a receives two
    // events and b stays queued. A second listener for a then finds nothing.
    std::swap(waiting, state_->pending_events);
    for (auto& [name, payload] : waiting) {
        if (name == event)
            run_page_callback(handler, {{"event", name}, {"id", event_id}, {"payload", payload}});
        else
            state_->pending_events.emplace_back(std::move(name), std::move(payload));
    }
}

// Both the name and the id must match; a pair that is not registered leaves the list unchanged.
void Shell::remove_listener(const std::string& event, std::uint64_t event_id) {
    std::erase_if(state_->listeners,
                  [&](const ShellState::Listener& l) { return l.event == event && l.event_id == event_id; });
}

Result<int> run(Shell& shell) {
    ShellState& state = state_of(shell);
    // Setup comes before the window because create_main_window reads the plugins' page scripts,
    // and commands from the page may need what setup prepared.
    for (Plugin& plugin : state.plugins) {
        if (!plugin.setup) continue;
        // The first failure ends the run with no window created; the plugin's name is added to the
        // message and its code is kept.
        if (auto set_up = plugin.setup(shell); !set_up.ok())
            return Failure{"plugin " + plugin.name + " failed to set up: " + set_up.error(), set_up.code()};
    }
    mark_startup_step("plugins");
    create_main_window(shell);
    mark_startup_step("window");
    load_page(shell);
    apply_window_theme(shell);
    // The window exists here but is not yet shown, so a hook can use it. An event a hook emits
    // before the page listens is kept only if the hook asks for queueing.
    for (const auto& hook : state.setup_hooks) {
        if (auto set_up = hook(shell); !set_up.ok())
            return Failure{"the setup hook failed: " + set_up.error(), set_up.code()};
    }
    show_window(shell);
    // Blocks until gtk_main_quit is called, either by the window's destroy handler or by exit.
    gtk_main();
    // Still 0 when the user closed the window, unless exit had set another code.
    return state.exit_code;
}

void Shell::exit(int code) {
    // Stored before the loop is stopped, since run returns this value afterwards. The loop must
    // already be running: gtk_main_quit has no effect on a gtk_main that starts later.
    state_->exit_code = code;
    gtk_main_quit();
}

void Shell::relaunch() {
    std::vector<char*> argv;
    // The file at the path we started from: after an update that is the installed program.
    std::string program = state_->program_file.string();
    argv.push_back(program.data());
    const std::vector<std::string>& given = state_->options.arguments;
    // The first argument is the old program name, which program replaces, so it is skipped: "app",
    // "--x" gives program, "--x". For an empty list the offset is 0, because begin() + 1 would lie
    // past its end.
    std::vector<std::string> arguments(given.begin() + (given.empty() ? 0 : 1), given.end());
    // argv points into these strings, so the vector must not change or go out of scope before the
    // spawn.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The spawn call finds the end of the list by this null.
    argv.push_back(nullptr);
    GError* error = nullptr;
    // An argument list, never a shell.
    if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
        // When the spawn fails, this instance keeps running and its exit code is untouched.
        log("error", std::string("relaunch failed: ") + error->message);
        g_error_free(error);
        return;
    }
    // Reached only after the new process has been started. The spawn does not wait for it, so both
    // can run side by side until this loop ends.
    exit(0);
}

}  // namespace kestovar::shell
