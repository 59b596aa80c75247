// The start-up benchmark's anchor: the least a GTK window with a WebKit view does before its page paints. One
// window, one web view, one small page from a custom scheme, and the application's own first-paint reporter,
// whose line goes to the web process's console output. Given a folder, it serves that folder's files instead
// (the web UI's export), which tells the page's own share apart from the host's.
#include "process_start.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* page =
    "<!DOCTYPE html><html><head><title>Start-up</title></head>"
    "<body><h1>Start-up</h1><p>The least a page can paint.</p></body></html>";

// The application's own first-paint reporter, given the two globals it reads; its log line goes to the console.
std::string report_script(double started, const std::string& reporter) {
    return "window.__KESTOVAR_FACTS__ = { processStart: " + std::to_string(started) +
           " };\nwindow.__KESTOVAR__ = { log: { info: async (message) => console.log(message) } };\n" + reporter;
}

constexpr std::pair<std::string_view, const char*> content_types[] = {
    {".html", "text/html"},   {".js", "text/javascript"}, {".css", "text/css"},     {".txt", "text/plain"},
    {".woff2", "font/woff2"}, {".png", "image/png"},      {".svg", "image/svg+xml"}};

const char* content_type_of(std::string_view path) {
    for (const auto& [extension, type] : content_types)
        if (path.ends_with(extension)) return type;
    return "application/octet-stream";
}

// The export's file for a request: "/" and folders give their index.html, as the application serves them.
void serve_from_folder(WebKitURISchemeRequest* request, const std::filesystem::path& folder) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path.back() == '/') path += "index.html";
    const std::filesystem::path file = folder / std::filesystem::path(path).relative_path();
    gchar* data = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (path.find("..") != std::string::npos || !g_file_get_contents(file.c_str(), &data, &size, &error)) {
        if (error == nullptr) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* body = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, body, static_cast<gint64>(size), content_type_of(path));
    g_object_unref(body);
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = kestovar::shell::process_start_epoch_ms();
    if (argc < 2 || argc > 3 || !started) {
        std::cerr << "usage: " << argv[0]
                  << " <first-paint.js> [folder to serve]  (on Linux, where /proc tells the start)\n";
        return 2;
    }
    std::ifstream reporter_file(argv[1]);
    std::stringstream reporter;
    if (!(reporter << reporter_file.rdbuf())) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    static const std::filesystem::path served = argc == 3 ? argv[2] : "";
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        context, "floor",
        [](WebKitURISchemeRequest* request, gpointer) {
            if (!served.empty()) return serve_from_folder(request, served);
            GInputStream* body = g_memory_input_stream_new_from_data(page, -1, nullptr);
            webkit_uri_scheme_request_finish(request, body, -1, "text/html");
            g_object_unref(body);
        },
        nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(report_script(*started, reporter.str()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);

    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), served.empty() ? "floor://start/index.html" : "floor://start/");
    gtk_widget_show_all(window);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gtk_main();
    return 0;
}
