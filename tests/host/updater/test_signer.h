/*
 * Makes Ed25519 key pairs and, from them, the public-key text and signature files that the
 * updater's verifier reads. One `TestKey` puts the same id into both, which is how a verifier
 * tells whose signature it has. Both signatures of a file come from `sign_raw`.
 */
#pragma once

// Signs test packages as the minisign tool does, with key pairs each test makes for itself.
#include "minisign.h"

#include <sodium.h>

#include <string>

namespace kestovar::testing {

struct TestKey {
    unsigned char id[8];
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];

    TestKey() {
        // Needed before other libsodium calls. It gives 1 when already done, so only a negative
        // result is a failure.
        if (sodium_init() < 0) throw std::runtime_error("libsodium");
        randombytes_buf(id, sizeof id);
        crypto_sign_keypair(public_key, secret_key);
    }

    // The configured form: Base64 of the public-key file.
    std::string pubkey() const {
        // 2 bytes of tag, 8 of id and 32 of key make 42, or 56 characters in Base64.
        std::string raw = "Ed";
        raw.append(reinterpret_cast<const char*>(id), sizeof id);
        raw.append(reinterpret_cast<const char*>(public_key), sizeof public_key);
        return updater::base64_encode("untrusted comment: minisign public key\n" + updater::base64_encode(raw) + "\n");
    }

    std::string sign_raw(const std::string& message) const {
        std::string signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(), secret_key);
        return signature;
    }

    // The signature file's text; `prehashed` signs the BLAKE2b-512 of the data ("ED"), else the data ("Ed").
    std::string signature_file(const std::string& data, bool prehashed,
                               const std::string& trusted_comment = "timestamp:1 file:pkg") const {
        std::string message = data;
        if (prehashed) {
            // The buffer's size, 64 bytes, is also the hash length asked for.
            message.assign(crypto_generichash_BYTES_MAX, '\0');
            crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
        }
        const std::string signature = sign_raw(message);
        std::string line = prehashed ? "ED" : "Ed";
        line.append(reinterpret_cast<const char*>(id), sizeof id);
        line += signature;
        // Covers the bare signature, without tag and id, together with the comment, so a changed
        // comment fails here while the package's own signature still holds.
        const std::string global = sign_raw(signature + trusted_comment);
        return "untrusted comment: signature from a test key\n" + updater::base64_encode(line) +
               "\ntrusted comment: " + trusted_comment + "\n" + updater::base64_encode(global) + "\n";
    }
};

}  // namespace kestovar::testing
