// The start-up benchmark's anchor: the least a GTK window with a WebKit view does before its page paints. One
// window, one web view, one small page from a custom scheme, and the same first-paint report the application's
// page gives, written to standard output.
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

double epoch_ms(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The process start from /proc, as the application reads it: field 22 of its stat line, in clock ticks since boot.
double process_start_epoch_ms() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int number = 3; number < 22; ++number) fields >> field;
    unsigned long long ticks = 0;
    fields >> ticks;
    const double since_start = epoch_ms(CLOCK_BOOTTIME) - ticks * 1e3 / sysconf(_SC_CLK_TCK);
    return epoch_ms(CLOCK_REALTIME) - since_start;
}

constexpr const char* page =
    "<!DOCTYPE html><html><head><title>Start-up</title></head>"
    "<body><h1>Start-up</h1><p>The least a page can paint.</p></body></html>";

std::string report_script(double started) {
    return "new PerformanceObserver((entries) => {"
           "  const paint = entries.getEntriesByName('first-contentful-paint')[0];"
           "  if (!paint) return;"
           "  const paintedAt = performance.timeOrigin + paint.startTime;"
           "  console.log(`[startup] first paint ${Math.round(paintedAt - " +
           std::to_string(started) +
           ")} ms after the process started (navigation began at ${Math.round(performance.timeOrigin - " +
           std::to_string(started) +
           ")} ms); painted at ${Math.round(paintedAt)}`);"
           "}).observe({ type: 'paint', buffered: true });";
}

}  // namespace

int main(int argc, char** argv) {
    const double started = process_start_epoch_ms();
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(
        context, "floor",
        [](WebKitURISchemeRequest* request, gpointer) {
            GInputStream* body = g_memory_input_stream_new_from_data(page, -1, nullptr);
            webkit_uri_scheme_request_finish(request, body, -1, "text/html");
            g_object_unref(body);
        },
        nullptr, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(report_script(started).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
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
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://start/index.html");
    gtk_widget_show_all(window);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gtk_main();
    return 0;
}
