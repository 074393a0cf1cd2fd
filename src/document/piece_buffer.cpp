#include "document/piece_buffer.h"

#include <algorithm>
#include <cstring>

#include "text/gbk.h"

namespace kelpo {

PieceBuffer::PieceBuffer(Bytes&& bytes) : m_bytes(std::move(bytes)) { index_pairs(0); }

void PieceBuffer::append(BytesView s) {
    const std::size_t from = m_bytes.size();
    m_bytes.append(s);
    // A CR already stored may pair with a first LF of s.
    index_pairs(from == 0 ? 0 : from - 1);
}

void PieceBuffer::index_pairs(std::size_t from) {
    const char* const base = m_bytes.data();
    const std::size_t n = m_bytes.size();
    std::size_t i = from;
    while (i < n) {
        const void* hit = std::memchr(base + i, '\n', n - i);
        if (!hit) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (lf > 0 && base[lf - 1] == '\r' && lf > from) m_pair_lfs.push_back(lf);
        i = lf + 1;
    }
}

std::size_t PieceBuffer::pairs_in(std::size_t start, std::size_t end) const {
    if (end <= start + 1) return 0;
    const auto lo = std::lower_bound(m_pair_lfs.begin(), m_pair_lfs.end(), start + 1);
    const auto hi = std::lower_bound(lo, m_pair_lfs.end(), end);
    return static_cast<std::size_t>(hi - lo);
}

std::size_t PieceBuffer::pair_lf(std::size_t start, std::size_t k) const {
    const auto lo = std::lower_bound(m_pair_lfs.begin(), m_pair_lfs.end(), start + 1);
    return *(lo + static_cast<std::ptrdiff_t>(k - 1));
}

std::size_t PieceBuffer::last_non_lead(std::size_t start, std::size_t end) const {
    if (start >= end) return kNoOffset;
    const std::size_t block_begin = (end - 1) / kBlock * kBlock;
    const std::size_t low = std::max(start, block_begin);
    for (std::size_t i = end; i > low;)
        if (!is_gbk_lead(at(--i))) return i;
    if (low == start) return kNoOffset;
    const std::size_t found = block_last(block_begin / kBlock - 1);
    return found != kNoOffset && found >= start ? found : kNoOffset;
}

std::size_t PieceBuffer::block_last(std::size_t b) const {
    if (m_block_last.size() <= b) m_block_last.resize(m_bytes.size() / kBlock, kUnknown);
    std::size_t j = b, found = kNoOffset;
    for (;;) {
        if (m_block_last[j] != kUnknown) {
            found = m_block_last[j];
            break;
        }
        std::size_t i = (j + 1) * kBlock;
        while (i > j * kBlock && is_gbk_lead(at(i - 1))) --i;
        if (i > j * kBlock) {
            found = i - 1;
            break;
        }
        if (j == 0) break;
        --j;
    }
    // Blocks j+1..b hold only lead bytes, so they share block j's answer.
    std::fill(m_block_last.begin() + static_cast<std::ptrdiff_t>(j),
              m_block_last.begin() + static_cast<std::ptrdiff_t>(b) + 1, found);
    return found;
}

}  // namespace kelpo
