#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestovar::crash_report {

// The parts of a crash-report service address ("https://<key>@<host>[:<port>]/[<path>/]<project>").
struct Dsn {
    std::string scheme;
    std::string public_key;
    std::string host;  // with ":<port>" when the address names one
    std::string path;  // "" or "/<prefix>" without a trailing slash
    std::string project_id;
    std::string text;  // the address as given

    std::string envelope_url() const;
    std::string auth_header(std::string_view client_name) const;
};

// Gives the parsed address, or nothing with the reason in `error`.
std::optional<Dsn> parse_dsn(std::string_view text, std::string& error);

}  // namespace kestovar::crash_report
