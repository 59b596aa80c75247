#pragma once

#include "crash_report_error.h"
#include "result.h"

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

// The parsed address, or why it is not one.
Result<Dsn> parse_dsn(std::string_view text);

}  // namespace kestovar::crash_report
