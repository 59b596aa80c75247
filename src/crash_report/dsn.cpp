/*
 * Splits a report address into its parts and builds the request URL and authentication header from
 * them. parse_dsn narrows one view from left to right and returns a Failure at the first part that
 * does not fit, so the two builders join the fields without checking them again.
 */
#include "dsn.h"

#include <algorithm>
#include <cctype>

namespace kestovar::crash_report {

// Path "/pre" with project "42" gives "/pre/api/42/envelope/"; an empty path adds no extra slash.
std::string Dsn::envelope_url() const { return scheme + "://" + host + path + "/api/" + project_id + "/envelope/"; }

std::string Dsn::auth_header(std::string_view client_name) const {
    return "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=" + std::string(client_name) +
           ", sentry_key=" + public_key;
}

Result<Dsn> parse_dsn(std::string_view text) {
    Dsn dsn;
    dsn.text = std::string(text);
    const auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) {
        return Failure{"the address has no scheme", CrashReportError::bad_address};
    }
    dsn.scheme = std::string(text.substr(0, scheme_end));
    if (dsn.scheme != "https" && dsn.scheme != "http") {
        return Failure{"the address must use http or https, not \"" + dsn.scheme + "\"", CrashReportError::bad_address};
    }
    std::string_view rest = text.substr(scheme_end + 3);
    const auto at = rest.find('@');
    const auto first_slash = rest.find('/');
    // An '@' after the first slash belongs to the path, so it does not mark the end of a key.
    if (at == std::string_view::npos || (first_slash != std::string_view::npos && at > first_slash)) {
        return Failure{"the address has no public key", CrashReportError::bad_address};
    }
    std::string_view user = rest.substr(0, at);
    dsn.public_key = std::string(user.substr(0, user.find(':')));  // an old-style secret is ignored
    if (dsn.public_key.empty()) {
        return Failure{"the address has an empty public key", CrashReportError::bad_address};
    }
    rest = rest.substr(at + 1);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return Failure{"the address has no project", CrashReportError::bad_address};
    }
    dsn.host = std::string(rest.substr(0, slash));
    if (dsn.host.empty()) {
        return Failure{"the address has no host", CrashReportError::bad_address};
    }
    std::string_view path = rest.substr(slash);  // starts with '/'
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // "/pre/42/" has lost its last slash here, so the split gives path "/pre" and project "42";
    // "/42" gives an empty path. A lone "/" leaves the project empty and is refused below.
    const auto last = path.rfind('/');
    dsn.project_id = std::string(path.substr(last + 1));
    dsn.path = std::string(path.substr(0, last));
    // all_of is true for an empty range, hence the separate test for an empty project.
    if (dsn.project_id.empty() ||
        !std::all_of(dsn.project_id.begin(), dsn.project_id.end(), [](unsigned char c) { return std::isdigit(c); })) {
        return Failure{"the address's project is not a number", CrashReportError::bad_address};
    }
    return dsn;
}

}  // namespace kestovar::crash_report
