/*
 * Hashes a text in one call: the bytes go into a State as 64-bit little-endian words, one round
 * each, and three closing rounds mix the four state words into the result.
 */
#include "siphash.h"

#include <vector>

namespace kestovar::commands {
namespace {

// `bits` must stay between 1 and 63, because shifting a 64-bit value by 64 is undefined.
constexpr std::uint64_t rotate(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

struct State {
    std::uint64_t v0 = 0x736f6d6570736575ULL;
    std::uint64_t v1 = 0x646f72616e646f6dULL;
    std::uint64_t v2 = 0x6c7967656e657261ULL;
    std::uint64_t v3 = 0x7465646279746573ULL;

    void round() {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }
    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }
};

}  // namespace

std::uint64_t siphash13_of_text(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0xFF);
    State state;  // the key is zero, so the initial words stay as they are
    const size_t whole = bytes.size() / 8 * 8;
    for (size_t i = 0; i < whole; i += 8) {
        std::uint64_t word = 0;
        // Running from the highest byte down makes byte i the lowest one of the word, whatever the
        // byte order of the machine.
        for (int k = 7; k >= 0; --k) word = (word << 8) | bytes[i + static_cast<size_t>(k)];
        state.absorb(word);
    }
    // The last word holds the zero to seven leftover bytes, with the length in its top byte. For
    // "abc" the bytes are 61 62 63 FF, so it is 0x04000000FF636261.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
    for (size_t k = 0; whole + k < bytes.size(); ++k) last |= static_cast<std::uint64_t>(bytes[whole + k]) << (8 * k);
    state.absorb(last);
    state.v2 ^= 0xFF;
    for (int i = 0; i < 3; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace kestovar::commands
