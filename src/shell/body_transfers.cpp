/*
 * Parks file descriptors from the page extension's messages under their tokens until a command
 * takes them. While any body is parked, one repeating timer drops those past their time; sweep_
 * holds its id, 0 when none runs.
 */
#include "body_transfers.h"

#include "page_extension/page_files_protocol.h"

#include <algorithm>
#include <memory>

namespace kestovar::shell {

BodyTransfers::~BodyTransfers() {
    // The timer's callback holds a plain pointer to this object.
    if (sweep_ != 0) g_source_remove(sweep_);
}

bool BodyTransfers::receive(WebKitUserMessage* message) {
    if (std::string_view(webkit_user_message_get_name(message)) != page_files::body_message) return false;
    const auto sent = page_files::token_file_of(webkit_user_message_get_parameters(message),
                                                webkit_user_message_get_fd_list(message));
    if (!sent) return true;
    auto body = std::make_shared<helpers::FileDescriptor>(sent->fd);
    if (body->get() < 0 ||
        !parked_.park(sent->token, ipc::RequestBody{{}, std::move(body)}, ParkedBodies::Clock::now()))
        warn_("a body the page sent ahead was refused: too many bytes are waiting for their commands");
    sweep_stale();
    return true;
}

void BodyTransfers::sweep_stale() {
    if (sweep_ != 0 || parked_.empty()) return;
    // A time-out of 60 s gives a sweep every 15 s; 3 s gives 0, raised to 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(parked_.time_out()).count();
    sweep_ = g_timeout_add_seconds(
        static_cast<guint>(std::max<std::int64_t>(1, seconds / 4)),
        [](gpointer data) -> gboolean {
            auto& self = *static_cast<BodyTransfers*>(data);
            if (const std::size_t freed = self.parked_.drop_stale(ParkedBodies::Clock::now()); freed > 0)
                self.warn_("dropped " + std::to_string(freed) + " bytes of bodies whose command never came");
            if (!self.parked_.empty()) return G_SOURCE_CONTINUE;
            // Cleared as the source ends, so that the next parked body can start a new timer and
            // the destructor does not remove a dead id.
            self.sweep_ = 0;
            return G_SOURCE_REMOVE;
        },
        this);
}

}  // namespace kestovar::shell
