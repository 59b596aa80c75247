#pragma once

#include "result.h"

#include <system_error>

namespace kestovar::app {

// Why the start-up cannot go on.
enum class StartError {
    description_failed = 1,  // building the application description threw
    no_app_data_folder,      // the application data folder cannot be resolved
};

// What each reason means, as the code's message gives it.
constexpr std::string_view reason_text(StartError reason) {
    switch (reason) {
        case StartError::description_failed:
            return "the application description could not be built";
        case StartError::no_app_data_folder:
            return "the application data folder cannot be resolved";
    }
    return {};
}

}  // namespace kestovar::app

KESTOVAR_REASONS(kestovar::app, StartError, "start-up")
