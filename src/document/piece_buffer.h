#pragma once
// One store of bytes that pieces point into: the loaded text as read, the append-only buffer
// of typed and inserted bytes, or a large inserted text adopted whole. Bytes once stored never
// change, so everything indexed here stays valid; appending only adds to the index.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo {

inline constexpr std::size_t kNoOffset = std::numeric_limits<std::size_t>::max();

class PieceBuffer {
public:
    PieceBuffer() = default;
    // Keeps bytes' own storage.
    explicit PieceBuffer(Bytes&& bytes);
    // Offset of the first zero byte the constructor found, or kNoOffset.
    std::size_t first_zero() const { return m_first_zero; }

    void append(BytesView s);
    BytesView bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    unsigned char at(std::size_t i) const { return byte_at(m_bytes, i); }

    std::size_t pair_count() const { return m_pair_lfs.size(); }
    // Index of the first pair whose CR is at start or later; a piece's pairs have
    // consecutive indexes.
    std::size_t pair_index(std::size_t start) const;
    // Offset of the LF of the pair with that index.
    std::size_t pair_lf_at(std::size_t index) const { return m_pair_lfs[index]; }
    // How many of the count pairs from index on have their LF before end.
    std::size_t pairs_before(std::size_t index, std::size_t count, std::size_t end) const;
    // The last offset in [start, end) whose byte is no GBK lead byte (0x81-0xFE), or kNoOffset.
    // Amortised O(1) plus one block scanned: complete blocks remember their answer.
    std::size_t last_non_lead(std::size_t start, std::size_t end) const;

private:
    static constexpr std::size_t kBlock = 1024;
    static constexpr std::size_t kUnknown = kNoOffset - 1;
    // The last non-lead offset in blocks 0..b (all complete), or kNoOffset.
    std::size_t block_last(std::size_t b) const;

    Bytes m_bytes;
    std::vector<std::size_t> m_pair_lfs;  // ascending offsets of the LF of every CR LF
    std::size_t m_first_zero = kNoOffset;
    mutable std::vector<std::size_t> m_block_last;  // per complete block, kUnknown until asked
};

}  // namespace kelpo
