#pragma once
// A fast 64-bit hash of a byte string, to tell whether a file or a text is still the one seen
// before. Not cryptographic: it catches changes, not an attacker.

#include <cstdint>

#include "text/bytes/bytes.h"

namespace kelpo {

// The hash of the bytes added, however they were cut into chunks.
class FastHash {
public:
    void add(BytesView bytes);
    std::uint64_t value() const;

private:
    void mix(std::uint64_t word);

    std::uint64_t m_state = 0x9E3779B97F4A7C15ull;
    std::uint64_t m_length = 0;
    std::uint64_t m_tail = 0;  // the bytes of an unfinished word, low byte first
    unsigned m_tail_bytes = 0;
};

std::uint64_t fast_hash(BytesView bytes);

}  // namespace kelpo
