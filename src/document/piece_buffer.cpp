#include "document/piece_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/gbk.h"

namespace kelpo {

namespace {

// Appends to lfs the offset of every LF in [from, size) that follows a CR (the byte before
// from counts); returns the offset of the first zero byte there, or kNoOffset. One pass:
// loading a large text is mostly this loop.
std::size_t scan(BytesView b, std::size_t from, std::vector<std::size_t>& lfs) {
    const char* const p = b.data();
    const std::size_t n = b.size();
    std::size_t i = from;
    bool zero = false;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
    __m128i zeros = nul;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(x, nul));
        for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf))); m; m &= m - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(m));
            if (at > 0 && p[at - 1] == '\r') lfs.push_back(at);
        }
    }
    zero = _mm_movemask_epi8(zeros) != 0;
#endif
    for (; i < n; ++i) {
        zero = zero || p[i] == '\0';
        if (p[i] == '\n' && i > 0 && p[i - 1] == '\r') lfs.push_back(i);
    }
    if (!zero) return kNoOffset;
    return static_cast<std::size_t>(static_cast<const char*>(std::memchr(p + from, 0, n - from)) - p);
}

// Whether [p, p + n) holds a byte that is no lead byte; n a multiple of 16.
bool has_non_lead(const char* p, std::size_t n) {
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi8(static_cast<char>(0x81)), high = _mm_set1_epi8(static_cast<char>(0xFE));
    __m128i lead = _mm_set1_epi8(static_cast<char>(0xFF));
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        lead = _mm_and_si128(lead, _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(x, low), x),
                                                 _mm_cmpeq_epi8(_mm_min_epu8(x, high), x)));
    }
    return _mm_movemask_epi8(lead) != 0xFFFF;
#else
    for (std::size_t i = 0; i < n; ++i)
        if (!is_gbk_lead(static_cast<unsigned char>(p[i]))) return true;
    return false;
#endif
}

}  // namespace

PieceBuffer::PieceBuffer(Bytes&& bytes) : m_bytes(std::move(bytes)) {
    // Room for rows of 32 bytes on average: growing the index while scanning would copy it
    // again and again, and pages reserved but never written cost no memory.
    m_pair_lfs.reserve(m_bytes.size() / 32);
    m_first_zero = scan(m_bytes, 0, m_pair_lfs);
}

void PieceBuffer::append(BytesView s) {
    const std::size_t from = m_bytes.size();
    m_bytes.append(s);
    scan(m_bytes, from, m_pair_lfs);
}

std::size_t PieceBuffer::pair_index(std::size_t start) const {
    return static_cast<std::size_t>(
        std::lower_bound(m_pair_lfs.begin(), m_pair_lfs.end(), start + 1) - m_pair_lfs.begin());
}

std::size_t PieceBuffer::pairs_before(std::size_t index, std::size_t count, std::size_t end) const {
    const auto first = m_pair_lfs.begin() + static_cast<std::ptrdiff_t>(index);
    return static_cast<std::size_t>(
        std::lower_bound(first, first + static_cast<std::ptrdiff_t>(count), end) - first);
}

std::size_t PieceBuffer::last_non_lead(std::size_t start, std::size_t end) const {
    if (start >= end) return kNoOffset;
    const std::size_t block = (end - 1) / kBlock, block_begin = block * kBlock;
    if (block_begin + kBlock <= size()) {
        // A complete block knows its last non-lead byte; only one after end needs a scan.
        const std::size_t known = block_last(block);
        if (known == kNoOffset || known < start) return kNoOffset;
        if (known < end) return known;
    }
    const std::size_t low = std::max(start, block_begin);
    for (std::size_t i = end; i > low;)
        if (!is_gbk_lead(at(--i))) return i;
    if (low == start) return kNoOffset;
    const std::size_t found = block_last(block - 1);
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
        if (has_non_lead(m_bytes.data() + j * kBlock, kBlock)) {
            std::size_t i = (j + 1) * kBlock;
            while (is_gbk_lead(at(i - 1))) --i;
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
