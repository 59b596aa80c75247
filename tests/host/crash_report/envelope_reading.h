#pragma once

#include "envelope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestovar::testing {

// The items of one type among all envelopes a test service received.
inline std::vector<crash_report::EnvelopeItem> items_of_type(const std::vector<std::string>& bodies,
                                                             const std::string& type) {
    std::vector<crash_report::EnvelopeItem> found;
    for (const auto& body : bodies) {
        std::string error;
        auto envelope = crash_report::parse_envelope(body, error);
        EXPECT_TRUE(envelope) << error;
        if (!envelope) continue;
        for (auto& item : envelope->items) {
            if (item.header.value("type", "") == type) found.push_back(item);
        }
    }
    return found;
}

}  // namespace kestovar::testing
