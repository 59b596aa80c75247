#pragma once

#include "result.h"
#include "update_error.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestovar::updater {

// A minisign Ed25519 public key: its 8-byte id and the key.
struct PublicKey {
    std::array<unsigned char, 8> key_id{};
    std::array<unsigned char, 32> key{};
};

// Reads the configured key: the Base64 text of a minisign public-key file (or the file's text itself).
Result<PublicKey> parse_public_key(std::string_view base64_file);

// Checks a minisign signature file's text against the data: the key id, the signature (legacy "Ed" over the data,
// or prehashed "ED" over its BLAKE2b-512) and the global signature over the trusted comment.
// Fails with the reason it does not verify.
Result<void> verify_signature(std::string_view data, std::string_view signature_file, const PublicKey& key);

// A new key pair as minisign files: the public-key file and the (unencrypted) secret-key file.
struct KeyPairFiles {
    std::string public_key_file;
    std::string secret_key_file;
};
KeyPairFiles generate_key_pair();

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace kestovar::updater
