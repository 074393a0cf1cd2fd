#include "document/piece_buffer.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

// Calls take(offset) for every LF in [from, to) of b that follows a CR (the byte before from
// counts), in order; returns whether a zero byte lies there. Loading a large text is mostly
// this loop.
template <class Take>
bool scan_range(BytesView b, std::size_t from, std::size_t to, Take take) {
    const char* const p = b.data();
    std::size_t i = from;
    bool zero = false;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
    __m128i zeros = nul;
    for (; i + 16 <= to; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        zeros = _mm_or_si128(zeros, _mm_cmpeq_epi8(x, nul));
        for (auto m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lf))); m; m &= m - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(m));
            if (at > 0 && p[at - 1] == '\r') take(at);
        }
    }
    zero = _mm_movemask_epi8(zeros) != 0;
#endif
    for (; i < to; ++i) {
        zero = zero || p[i] == '\0';
        if (p[i] == '\n' && i > 0 && p[i - 1] == '\r') take(i);
    }
    return zero;
}

std::size_t first_zero_from(BytesView b, std::size_t from) {
    const void* z = std::memchr(b.data() + from, 0, b.size() - from);
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - b.data()) : kNoOffset;
}

// Appends to lfs the offset of every LF in [from, size) that follows a CR; returns the
// offset of the first zero byte there, or kNoOffset.
std::size_t scan(BytesView b, std::size_t from, std::vector<std::size_t>& lfs) {
    const bool zero = scan_range(b, from, b.size(), [&lfs](std::size_t at) { lfs.push_back(at); });
    return zero ? first_zero_from(b, from) : kNoOffset;
}

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return static_cast<unsigned>(std::clamp(n, 1, 8));
}

// scan over all of b on several threads: each counts its part's pairs, then writes their
// offsets into its own stretch of lfs, so the index is built in place, no copy of it made.
std::size_t scan_on_threads(BytesView b, std::vector<std::size_t>& lfs, unsigned threads) {
    std::vector<std::size_t> bounds(threads + 1);
    for (unsigned t = 0; t <= threads; ++t) bounds[t] = b.size() / threads * t;
    bounds[threads] = b.size();
    std::vector<std::size_t> counts(threads);
    std::vector<char> zeros(threads);
    const auto each = [&](auto work) {
        std::vector<std::jthread> workers;
        for (unsigned t = 1; t < threads; ++t) workers.emplace_back([&work, t] { work(t); });
        work(0);
    };
    each([&](unsigned t) {
        std::size_t n = 0;
        zeros[t] = scan_range(b, bounds[t], bounds[t + 1], [&n](std::size_t) { ++n; });
        counts[t] = n;
    });
    std::size_t total = 0;
    std::vector<std::size_t> starts(threads);
    for (unsigned t = 0; t < threads; ++t) {
        starts[t] = total;
        total += counts[t];
    }
    lfs.resize(total);
    each([&](unsigned t) {
        std::size_t* out = lfs.data() + starts[t];
        scan_range(b, bounds[t], bounds[t + 1], [&out](std::size_t at) { *out++ = at; });
    });
    for (unsigned t = 0; t < threads; ++t)
        if (zeros[t]) return first_zero_from(b, bounds[t]);
    return kNoOffset;
}

// Below this a load is scanned on one thread: starting others costs more than they save.
constexpr std::size_t kThreadedScan = 16 << 20;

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
    const unsigned threads = usable_processors();
    if (m_bytes.size() >= kThreadedScan && threads > 1) {
        m_first_zero = scan_on_threads(m_bytes, m_pair_lfs, threads);
        return;
    }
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
    return static_cast<std::size_t>(std::lower_bound(m_pair_lfs.begin(), m_pair_lfs.end(), start + 1) -
                                    m_pair_lfs.begin());
}

std::size_t PieceBuffer::pairs_before(std::size_t index, std::size_t count, std::size_t end) const {
    const auto first = m_pair_lfs.begin() + static_cast<std::ptrdiff_t>(index);
    return static_cast<std::size_t>(std::lower_bound(first, first + static_cast<std::ptrdiff_t>(count), end) -
                                    first);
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
