/*
 * Reads minisign keys and signatures, checks data against them and makes new key pairs, with
 * libsodium doing the cryptography. Both readers go the same way: file_text undoes an optional
 * outer Base64 layer, lines_of splits the text, and base64_decode gives bytes whose length is
 * checked before anything is copied out. verify_signature then needs two signatures to hold, one
 * over the data and one over the trusted comment.
 */
#include "minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace kestovar::updater {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// sodium_init returns 0 on the first start, 1 when already started and -1 on failure. The static
// keeps the first result, and its initialisation is thread-safe.
bool sodium_ready() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The views point into `text`, so its owner must outlive them. A final newline adds no empty line,
// while a blank line in the middle is kept and counts.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A file's text, given either as itself or Base64-encoded.
std::optional<std::string> file_text(std::string_view given) {
    // Base64 has no colon, so text that opens with the plain prefix cannot be mistaken for the
    // encoded form.
    if (given.substr(0, untrusted_prefix.size()) == untrusted_prefix) return std::string(given);
    return base64_decode(given);
}

std::string key_id_text(const std::array<unsigned char, 8>& id) {
    // Sixteen hex digits and the terminator. Each write takes three bytes and the next overwrites
    // its terminator; the bytes 01 02 03 04 05 06 07 08 come out as 0807060504030201.
    char text[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(text + 2 * i, 3, "%02X", id[7 - i]);  // the id is shown as a little-endian number
    return text;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    sodium_ready();
    // The macro's length counts the terminating NUL, 5 for three bytes of input, so the text is
    // cut back to its 4 characters below.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::optional<std::string> base64_decode(std::string_view text) {
    sodium_ready();
    // Decoding cannot yield more bytes than there are characters. Spaces and line breaks are
    // skipped; other foreign characters make the call fail, as no end pointer is passed.
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          " \r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

Result<PublicKey> parse_public_key(std::string_view base64_file) {
    const auto text = file_text(base64_file);
    if (!text) return Failure{"the updater's public key is not Base64 text", UpdateError::bad_key};
    const auto lines = lines_of(*text);
    if (lines.size() < 2 || lines[0].substr(0, untrusted_prefix.size()) != untrusted_prefix)
        return Failure{"the updater's public key is not a minisign public-key file", UpdateError::bad_key};
    const auto raw = base64_decode(lines[1]);
    // 2 bytes of algorithm, 8 of key id and 32 of key make 42; the copies below rely on that size.
    if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed")
        return Failure{"the updater's public key is not an Ed25519 minisign key", UpdateError::bad_key};
    PublicKey key;
    std::memcpy(key.key_id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

Result<void> verify_signature(std::string_view data, std::string_view signature_file, const PublicKey& key) {
    if (!sodium_ready()) return Failure{"the signature library cannot start", UpdateError::signature_library};
    const auto text = file_text(signature_file);
    if (!text) return Failure{"the update's signature is not Base64 text", UpdateError::bad_signature};
    const auto lines = lines_of(*text);
    if (lines.size() < 4 || lines[0].substr(0, untrusted_prefix.size()) != untrusted_prefix ||
        lines[2].substr(0, trusted_prefix.size()) != trusted_prefix) {
        return Failure{"the update's signature is not a minisign signature", UpdateError::bad_signature};
    }
    const auto signature = base64_decode(lines[1]);
    const auto global = base64_decode(lines[3]);
    // The signature line holds 2 + 8 + 64 = 74 bytes; the global one is a bare 64-byte signature.
    if (!signature || signature->size() != 74 || !global || global->size() != crypto_sign_BYTES) {
        return Failure{"the update's signature is malformed", UpdateError::bad_signature};
    }
    const std::string algorithm = signature->substr(0, 2);
    if (algorithm != "Ed" && algorithm != "ED")
        return Failure{"the update's signature uses an unknown algorithm", UpdateError::bad_signature};
    // Compared before the cryptography so that a package signed with another key gets a reason of
    // its own instead of a plain mismatch.
    if (std::memcmp(signature->data() + 2, key.key_id.data(), 8) != 0) {
        return Failure{"the update was signed with another key than the configured one", UpdateError::other_key};
    }
    const auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);

    // Declared outside the branch because `data` is pointed at it and is read after the branch
    // ends.
    std::string signed_data;
    if (algorithm == "ED") {
        signed_data.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(signed_data.data()), signed_data.size(),
                           reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
        data = signed_data;
    }
    if (crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                    key.key.data()) != 0) {
        return Failure{"the update's signature does not verify", UpdateError::not_verified};
    }
    // The global signature covers the 64 signature bytes followed by the trusted comment without
    // its prefix, which ties the comment to this signature. lines_of has already dropped a
    // carriage return.
    std::string comment_data(signature->data() + 10, crypto_sign_BYTES);
    comment_data += lines[2].substr(trusted_prefix.size());
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(comment_data.data()), comment_data.size(),
                                    key.key.data()) != 0) {
        return Failure{"the trusted comment of the update's signature does not verify", UpdateError::not_verified};
    }
    return {};
}

KeyPairFiles generate_key_pair() {
    sodium_ready();
    std::array<unsigned char, 8> key_id{};
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    randombytes_buf(key_id.data(), key_id.size());
    crypto_sign_keypair(public_key, secret_key);

    std::string public_raw = "Ed";
    public_raw.append(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    public_raw.append(reinterpret_cast<const char*>(public_key), sizeof public_key);

    // Secret-key layout: algorithms, an unused key-derivation block (the key is not encrypted), id, key, checksum.
    std::string keynum_sk(reinterpret_cast<const char*>(key_id.data()), key_id.size());
    keynum_sk.append(reinterpret_cast<const char*>(secret_key), sizeof secret_key);
    unsigned char checksum[crypto_generichash_BYTES];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof checksum);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>("Ed"), 2);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(keynum_sk.data()), keynum_sk.size());
    crypto_generichash_final(&state, checksum, sizeof checksum);
    // The explicit length keeps the two NULs, at which a plain C string would end. The whole
    // record is 6 + 48 + 72 + 32 = 158 bytes.
    std::string secret_raw("Ed\0\0B2", 6);
    secret_raw.append(32 + 8 + 8, '\0');  // salt, ops limit, memory limit
    secret_raw += keynum_sk;
    secret_raw.append(reinterpret_cast<const char*>(checksum), sizeof checksum);
    sodium_memzero(secret_key, sizeof secret_key);

    const std::string id = key_id_text(key_id);
    KeyPairFiles files;
    files.public_key_file = "untrusted comment: minisign public key " + id + "\n" + base64_encode(public_raw) + "\n";
    files.secret_key_file = "untrusted comment: minisign secret key " + id + "\n" + base64_encode(secret_raw) + "\n";
    // Has to follow base64_encode, which reads secret_raw. The returned secret_key_file still
    // holds the key unencrypted.
    sodium_memzero(secret_raw.data(), secret_raw.size());
    sodium_memzero(keynum_sk.data(), keynum_sk.size());
    return files;
}

}  // namespace kestovar::updater
