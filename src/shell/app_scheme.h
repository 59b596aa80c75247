#pragma once

#include "shell.h"

#include <webkit2/webkit2.h>

namespace kestovar::shell {

// kestovar://localhost/...: the embedded UI files (the page's commands go to the command scheme).
void handle_app_scheme(WebKitURISchemeRequest* request, Shell& shell);

// asset://localhost/<path>: image files within the asset scope.
void handle_asset_scheme(WebKitURISchemeRequest* request, Shell& shell);

}  // namespace kestovar::shell
