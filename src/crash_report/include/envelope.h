#pragma once

#include "crash_report_error.h"
#include "result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace kestovar::crash_report {

// One item of an envelope: its header line and its payload bytes.
struct EnvelopeItem {
    nlohmann::json header;
    std::string payload;
};

// The unit the crash-report service accepts: a header and a list of items.
struct Envelope {
    nlohmann::json header = nlohmann::json::object();
    std::vector<EnvelopeItem> items;

    void add_json_item(std::string_view type, const nlohmann::json& payload);
    void add_attachment(std::string filename, std::string attachment_type, std::string bytes);
    std::string serialize() const;
};

// Reads an envelope in its wire form, or gives why it is malformed.
Result<Envelope> parse_envelope(std::string_view wire);

}  // namespace kestovar::crash_report
