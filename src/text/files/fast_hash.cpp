/*
 * Folds the input into a running state one 8-byte word at a time, carrying an unfinished word over
 * to the next add. value() finishes on a copy of the state, so adding may go on afterwards.
 */
#include "text/files/fast_hash.h"

#include <cstring>

namespace kelpo {

namespace {

constexpr std::uint64_t kMul = 0xFF51AFD7ED558CCDull;

std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t load_word(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

}  // namespace

void FastHash::mix(std::uint64_t word) {
    m_state = rotl(m_state ^ (word * 0xC4CEB9FE1A85EC53ull), 29) * kMul;
}

void FastHash::add(BytesView bytes) {
    m_length += bytes.size();
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // Completes the carried word first: with 3 bytes held, the next one lands at bit 24 and the
    // fifth triggers the mix.
    while (m_tail_bytes != 0 && left > 0) {
        m_tail |= std::uint64_t{static_cast<unsigned char>(*p++)} << (8 * m_tail_bytes);
        --left;
        if (++m_tail_bytes == 8) {
            mix(m_tail);
            m_tail = 0;
            m_tail_bytes = 0;
        }
    }
    // Words as the machine loads them: the hash is only ever compared on the same machine.
    for (; left >= 8; p += 8, left -= 8) mix(load_word(p));
    for (; left > 0; --left)
        m_tail |= std::uint64_t{static_cast<unsigned char>(*p++)} << (8 * m_tail_bytes++);
}

std::uint64_t FastHash::value() const {
    std::uint64_t h = m_state;
    h = rotl(h ^ (m_tail * 0xC4CEB9FE1A85EC53ull), 29) * kMul;
    // Tells apart inputs that differ only in trailing zero bytes, which leave m_tail unchanged.
    h ^= m_length;
    h ^= h >> 33;
    h *= kMul;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::uint64_t fast_hash(BytesView bytes) {
    FastHash h;
    h.add(bytes);
    return h.value();
}

}  // namespace kelpo
