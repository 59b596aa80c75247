#pragma once

#include <cstdint>
#include <string_view>

namespace kestovar::commands {

// SipHash-1-3 with a key of sixteen zero bytes over the bytes of `text` followed by one
// byte 0xFF (the way a text is fed to the standard hasher the identifier form comes from).
std::uint64_t siphash13_of_text(std::string_view text);

}  // namespace kestovar::commands
