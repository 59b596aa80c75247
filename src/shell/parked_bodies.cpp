/*
 * Keeps request bodies in a map by token, with bytes_ held equal to the sum of the parked sizes:
 * park adds to it, while take and drop_stale subtract what they remove.
 */
#include "parked_bodies.h"

namespace kestovar::shell {

bool ParkedBodies::park(const std::string& token, ipc::RequestBody body, Clock::time_point now) {
    const std::size_t size = body.size();
    // Comparing with the room left avoids the overflow that bytes_ + size could have. The
    // subtraction cannot wrap, because bytes_ never passes max_bytes.
    if (token.empty() || token.size() > limits_.max_token_length || parked_.count(token) != 0 ||
        size > limits_.max_bytes - bytes_)
        return false;
    parked_.emplace(token, Parked{std::move(body), size, now});
    bytes_ += size;
    return true;
}

std::optional<ipc::RequestBody> ParkedBodies::take(const std::string& token) {
    const auto found = parked_.find(token);
    if (found == parked_.end()) return std::nullopt;
    ipc::RequestBody body = std::move(found->second.body);
    bytes_ -= found->second.bytes;
    parked_.erase(found);
    return body;
}

std::size_t ParkedBodies::drop_stale(Clock::time_point now) {
    std::size_t freed = 0;
    for (auto it = parked_.begin(); it != parked_.end();) {
        if (now - it->second.since < limits_.time_out) {
            ++it;
            continue;
        }
        freed += it->second.bytes;
        bytes_ -= it->second.bytes;
        it = parked_.erase(it);
    }
    return freed;
}

}  // namespace kestovar::shell
