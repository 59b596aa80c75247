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
        auto envelope = crash_report::parse_envelope(body);
        EXPECT_TRUE(envelope.ok()) << envelope.error();
        if (!envelope.ok()) continue;
        for (auto& item : envelope.value().items) {
            if (item.header.value("type", "") == type) found.push_back(item);
        }
    }
    return found;
}

}  // namespace kestovar::testing
