#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace kestovar::shell {

// Finishes a scheme request with a body that WebKit takes over without copying.
void finish_request(WebKitURISchemeRequest* request, int status, const std::string& content_type, std::string body,
                    const std::map<std::string, std::string>& headers = {});

}  // namespace kestovar::shell
