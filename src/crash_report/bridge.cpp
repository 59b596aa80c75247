#include "bridge.h"

#include "envelope.h"

namespace kestovar::crash_report {

// The bundled reporter, generated at build time from browser/reporter.js.
extern const unsigned char browser_reporter_bundle[];
extern const std::size_t browser_reporter_bundle_size;

namespace {

// The SDK and our reporter read the debug flag from this global; it is written in as a literal.
constexpr std::string_view debug_placeholder = "__SENTRY_DEBUG__";

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

}  // namespace

std::optional<std::string> accept_page_envelope(Client& client, const nlohmann::json& args,
                                                const std::optional<std::string>& body) {
  std::string wire;
  if (body) {
    wire = *body;
  } else {
    const auto envelope = args.is_object() ? args.find("envelope") : args.end();
    if (!args.is_object() || envelope == args.end()) {
      return invalid_args("envelope", "envelope", "command envelope missing required key envelope");
    }
    if (!envelope->is_string()) return invalid_args("envelope", "envelope", "expected a string");
    wire = envelope->get<std::string>();
  }
  std::string error;
  auto parsed = parse_envelope(wire, error);
  if (!parsed) return invalid_args("envelope", "envelope", error);
  client.send_envelope(std::move(*parsed));
  return std::nullopt;
}

std::optional<std::string> accept_page_breadcrumb(Client& client, const nlohmann::json& args) {
  const auto breadcrumb = args.is_object() ? args.find("breadcrumb") : args.end();
  if (!args.is_object() || breadcrumb == args.end()) {
    return invalid_args("breadcrumb", "breadcrumb", "command breadcrumb missing required key breadcrumb");
  }
  if (!breadcrumb->is_object()) return invalid_args("breadcrumb", "breadcrumb", "expected an object");
  client.add_breadcrumb(*breadcrumb);
  return std::nullopt;
}

std::string browser_reporter_script(bool debug) {
  std::string script(reinterpret_cast<const char*>(browser_reporter_bundle), browser_reporter_bundle_size);
  const std::string flag = debug ? "true" : "false";
  for (auto at = script.find(debug_placeholder); at != std::string::npos; at = script.find(debug_placeholder, at)) {
    script.replace(at, debug_placeholder.size(), flag);
    at += flag.size();
  }
  return script;
}

}  // namespace kestovar::crash_report
