#pragma once

#include "result.h"

#include <system_error>

namespace kestovar::app {

// Why the start-up cannot go on.
enum class StartError {
    description_failed = 1,  // building the application description threw
    no_app_data_folder,      // the application data folder cannot be resolved
};

}  // namespace kestovar::app

KESTOVAR_REASONS(kestovar::app, StartError, "start-up")
