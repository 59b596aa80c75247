/*
 * Converts envelopes to and from their wire form: one JSON header line, then a header line and a
 * payload for each item. serialize writes each payload's byte count into its item header, and
 * parse_envelope relies on that count, so a payload may itself contain line feeds. Both kinds of
 * header line pass through parse_header_line, and the first bad one fails the whole envelope.
 */
#include "envelope.h"

#include "json_limits.h"

namespace kestovar::crash_report {

void Envelope::add_json_item(std::string_view type, const nlohmann::json& payload) {
    items.push_back({{{"type", type}}, payload.dump()});
}

void Envelope::add_attachment(std::string filename, std::string attachment_type, std::string bytes) {
    items.push_back({{{"type", "attachment"},
                      {"filename", std::move(filename)},
                      {"attachment_type", std::move(attachment_type)},
                      {"content_type", "application/octet-stream"}},
                     std::move(bytes)});
}

std::string Envelope::serialize() const {
    std::string wire = header.dump() + "\n";
    for (const auto& item : items) {
        // Works on a copy because the envelope is const; a "length" already in the header is
        // overwritten, so it matches the payload's size in bytes.
        nlohmann::json item_header = item.header;
        item_header["length"] = item.payload.size();
        wire += item_header.dump();
        wire += '\n';
        wire += item.payload;
        wire += '\n';
    }
    return wire;
}

namespace {

Result<nlohmann::json> parse_header_line(std::string_view line) {
    // Headers are written out again when the envelope is sent; a deep one would overflow the stack there.
    if (json_limits::nested_deeper_than(line, json_limits::max_depth))
        return Failure{"an envelope header line is nested too deeply", CrashReportError::bad_envelope};
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value.
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return Failure{"an envelope header line is not a JSON object", CrashReportError::bad_envelope};
    return parsed;
}

}  // namespace

Result<Envelope> parse_envelope(std::string_view wire) {
    Envelope envelope;
    // Takes the text up to the next line feed and moves wire past it. Without a line feed it takes
    // all that is left and empties wire, which ends the loop below.
    auto next_line = [&wire]() {
        const auto end = wire.find('\n');
        std::string_view line = wire.substr(0, end);
        wire = end == std::string_view::npos ? std::string_view{} : wire.substr(end + 1);
        return line;
    };
    // Empty input yields an empty line here, which fails as not being a JSON object.
    auto header = parse_header_line(next_line());
    if (!header.ok()) return std::move(header).failure();
    envelope.header = std::move(header).value();

    while (!wire.empty()) {
        std::string_view header_line = next_line();
        if (header_line.empty()) continue;  // a trailing line feed
        auto item_header = parse_header_line(header_line);
        if (!item_header.ok()) return std::move(item_header).failure();
        EnvelopeItem item{std::move(item_header).value(), {}};
        const auto length = item.header.find("length");
        if (length != item.header.end()) {
            // The type test comes first, so a negative, fractional or text length is refused
            // before get() converts it. The size test matters because substr would silently
            // shorten the payload.
            if (!length->is_number_unsigned() || length->get<std::size_t>() > wire.size())
                return Failure{"an envelope item is shorter than its length", CrashReportError::bad_envelope};
            const auto size = length->get<std::size_t>();
            item.payload = std::string(wire.substr(0, size));
            wire = wire.substr(size);
            // With length 2 and "{}\n" left, the payload is "{}" and this drops the separator; the
            // last item may lack one.
            if (!wire.empty() && wire.front() == '\n') wire.remove_prefix(1);
        } else {
            item.payload = std::string(next_line());
        }
        envelope.items.push_back(std::move(item));
    }
    return envelope;
}

}  // namespace kestovar::crash_report
