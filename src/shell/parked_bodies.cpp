#include "parked_bodies.h"

namespace kestovar::shell {

void ParkedBodies::drop(std::map<std::string, Transfer>::iterator found) {
    bytes_ -= found->second.bytes;
    transfers_.erase(found);
}

bool ParkedBodies::park(const std::string& transfer, std::size_t index, std::size_t count, RequestBody piece,
                        Clock::time_point now) {
    const std::size_t size = piece.size();
    const auto refuse = [&] {
        if (const auto found = transfers_.find(transfer); found != transfers_.end()) drop(found);
        return false;
    };
    if (transfer.empty() || transfer.size() > limits_.max_id_length || count == 0 || count > limits_.max_pieces ||
        index >= count || size > room())
        return refuse();
    Transfer& entry = transfers_[transfer];
    if (entry.pieces.empty()) entry.pieces.resize(count);
    if (entry.pieces.size() != count) return refuse();
    std::optional<RequestBody>& slot = entry.pieces[index];
    if (slot) {
        entry.bytes -= slot->size();
        bytes_ -= slot->size();
    } else {
        ++entry.received;
    }
    entry.bytes += size;
    bytes_ += size;
    slot = std::move(piece);
    entry.last_piece = now;
    return true;
}

std::optional<RequestBody> ParkedBodies::take(const std::string& transfer) {
    const auto found = transfers_.find(transfer);
    if (found == transfers_.end()) return std::nullopt;
    Transfer entry = std::move(found->second);
    drop(found);
    if (entry.received != entry.pieces.size()) return std::nullopt;
    RequestBody body;
    for (std::optional<RequestBody>& piece : entry.pieces)
        for (std::string& part : piece->pieces) body.pieces.push_back(std::move(part));
    return body;
}

std::size_t ParkedBodies::drop_idle(Clock::time_point now) {
    std::size_t freed = 0;
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        const auto next = std::next(it);
        if (now - it->second.last_piece >= limits_.idle_time_out) {
            freed += it->second.bytes;
            drop(it);
        }
        it = next;
    }
    return freed;
}

}  // namespace kestovar::shell
