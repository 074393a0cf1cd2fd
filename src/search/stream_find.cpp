#include "search/stream_find.h"

#include <algorithm>
#include <cstring>

#include "search/search.h"
#include "text/gbk/gbk.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpo {

namespace {

bool is_ascii_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

void fold_into(BytesView from, Bytes& out) {
    const std::size_t at = out.size();
    out.resize(at + from.size());
    char* w = out.data() + at;
    for (std::size_t i = 0; i < from.size(); ++i)
        w[i] = static_cast<char>(fold_ascii(static_cast<unsigned char>(from[i])));
}

// One past the last byte in [lo, q) that is no lead byte, or lo when every one is. Bytes from
// p on may be read below lo.
std::size_t after_last_non_lead(const char* p, std::size_t lo, std::size_t q) {
    std::size_t j = q;
#if defined(__SSE2__)
    const __m128i minus2 = _mm_set1_epi8(-2), x80 = _mm_set1_epi8(static_cast<char>(0x80));
    while (j > lo && j >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j - 16));
        // As signed bytes the lead bytes 81-FE are -127..-2: the rest is above -2, or 80.
        auto m = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(v, minus2), _mm_cmpeq_epi8(v, x80))));
        if (j - lo < 16) m &= ~0u << (16 - (j - lo));  // only the bytes from lo on count
        if (m) return j - 16 + static_cast<std::size_t>(31 - __builtin_clz(m)) + 1;
        if (j - lo <= 16) return lo;
        j -= 16;
    }
#endif
    while (j > lo && is_gbk_lead(static_cast<unsigned char>(p[j - 1]))) --j;
    return j;
}

// The first block of places from i (while i + m - 1 + block <= n) where the key (m >= 2
// bytes) may start: its byte is the key's first and byte m - 1 on the key's last. Sets hits to
// those places as bits, block to the block's size; returns its start, or where the blocks stop.
#if defined(__SSE2__)
std::size_t first_last_plain(const char* h, std::size_t i, std::size_t n, BytesView key, unsigned& hits) {
    const std::size_t m = key.size();
    const __m128i f = _mm_set1_epi8(key.front()), l = _mm_set1_epi8(key.back());
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, f), _mm_cmpeq_epi8(b, l))));
        if (hits) return i;
    }
    hits = 0;
    return i;
}
#endif
#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t first_last_avx2(const char* h, std::size_t i, std::size_t n,
                                                            BytesView key, unsigned& hits) {
    const std::size_t m = key.size();
    const __m256i f = _mm256_set1_epi8(key.front()), l = _mm256_set1_epi8(key.back());
    for (; i + m - 1 + 32 <= n; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h + i + m - 1));
        hits = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, f), _mm256_cmpeq_epi8(b, l))));
        if (hits) return i;
    }
    hits = 0;
    return i;
}
const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

#if defined(__SSE2__)
std::size_t block_size() {
#if defined(__x86_64__)
    if (kHasAvx2) return 32;
#endif
    return 16;
}

std::size_t first_last_hits(const char* h, std::size_t i, std::size_t n, BytesView key, unsigned& hits) {
#if defined(__x86_64__)
    if (kHasAvx2) return first_last_avx2(h, i, n, key, hits);
#endif
    return first_last_plain(h, i, n, key, hits);
}
#endif

}  // namespace

StreamFinder::StreamFinder(BytesView pattern, FindOptions options, bool replacing, BytesView replacement)
    : m_key(pattern),
      m_whole_word(has_option(options, frWholeWord)),
      m_replacing(replacing),
      m_replacement(replacement) {
    const bool match_case = has_option(options, frMatchCase);
    m_folded_at.assign(pattern.size(), false);
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t n = gbk_char_length(pattern, i);
        const unsigned char b = byte_at(pattern, i);
        if (n == 1) {
            if (!match_case && is_ascii_letter(b)) {
                m_key[i] = static_cast<char>(fold_ascii(b));
                m_folds = true;
            }
            m_folded_at[i] = !match_case;
            if (i + 1 == pattern.size() && is_gbk_lead(b)) m_lone_lead_end = true;
        }
        i += n;
    }
    if (m_folds) fold_into(pattern, m_scan_key);
    // What stands before the text that follows a replacement: its last byte, and whether
    // that starts a character, after a text that ends (or not) in a lead byte on its own.
    const auto after = [&](bool pending_lead) {
        bool starts = true;
        for (const char ch : m_replacement) {
            const auto c = static_cast<unsigned char>(ch);
            starts = !(pending_lead && is_gbk_trail(c));
            pending_lead = starts && is_gbk_lead(c);
        }
        const unsigned char last =
            m_replacement.empty() ? 0 : byte_at(m_replacement, m_replacement.size() - 1);
        return Left{true, last, starts};
    };
    m_after_pending = after(true);
    m_after_plain = after(false);
    restart(0, {});
}

void StreamFinder::restart(std::size_t start, Left left) {
    m_start = start;
    m_left = left;
    m_restart_pending = true;
}

// The floor of a scan that starts where the bytes so far end waits for the next byte: a lead
// byte before it on its own takes that byte when it is a trail byte.
bool StreamFinder::settle_restart(bool final) {
    if (!m_restart_pending) return true;
    if (m_start >= end() && !final) return false;
    m_restart_pending = false;
    m_floor = m_start;
    m_word_before_floor = m_left.has_prev && m_left.prev_starts_char && is_word_byte(m_left.prev);
    if (m_left.has_prev && m_left.prev_starts_char && is_gbk_lead(m_left.prev) && m_start < end() &&
        is_gbk_trail(at(m_start))) {
        m_floor = m_start + 1;
        m_word_before_floor = false;
    }
    m_lo = m_hi = m_next = m_floor;
    return true;
}

std::size_t StreamFinder::run_start(std::size_t q) {
    if (q >= m_lo && q <= m_hi) return m_lo;
    // Queries only move forward from the floor, so the run so far is never scanned again.
    const std::size_t j = m_base + after_last_non_lead(m_view.data(), m_hi - m_base, q - m_base);
    m_lo = j == m_hi ? m_lo : j;
    m_hi = q;
    return m_lo;
}

bool StreamFinder::is_boundary(std::size_t q, bool final) {
    const std::size_t x = run_start(q);
    if ((q - x) % 2 == 0) return true;
    if (q >= end()) return final;
    return !is_gbk_trail(at(q));
}

StreamFinder::Left StreamFinder::left_of(std::size_t p) {
    if (p == m_start) return m_left;
    const unsigned char b = at(p - 1);
    if (p - 1 < m_floor) return {true, b, false};
    return {true, b, is_boundary(p - 1, false)};
}

bool StreamFinder::matches_at(std::size_t p) const {
    const char* t = m_view.data() + (p - m_base);
    for (std::size_t i = 0; i < m_key.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if ((m_folded_at[i] ? fold_ascii(c) : c) != static_cast<unsigned char>(m_key[i])) return false;
    }
    return true;
}

std::size_t StreamFinder::next_occurrence(std::size_t from) {
    const BytesView hay = m_folds ? BytesView(m_folded) : m_view;
    const BytesView key = m_folds ? m_scan_key : m_key;
    const std::size_t m = key.size(), n = end();
    const char* h = hay.data();
    const auto rel = [&](std::size_t abs) { return abs - m_base; };
    if (from + m > n) return npos;
    const auto rest_equal = [&](std::size_t at) {
        return m <= 2 || std::memcmp(h + rel(at) + 1, key.data() + 1, m - 2) == 0;
    };
    std::size_t i = from;
#if defined(__SSE2__)
    if (m >= 2) {
        const std::size_t block = block_size();
        // The block the last search stopped in is not read again: dense matches cost little.
        if (m_block_hits && from >= m_block_at && from < m_block_at + block) {
            unsigned hits = m_block_hits & (~0u << (from - m_block_at));
            for (; hits; hits &= hits - 1) {
                const std::size_t at = m_block_at + static_cast<std::size_t>(__builtin_ctz(hits));
                if (rest_equal(at)) {
                    m_block_hits = hits & (hits - 1);
                    return at;
                }
            }
            i = m_block_at + block;
        }
        m_block_hits = 0;
        // Blocks over the bytes as held (offsets relative to m_base), each place checked whole.
        for (std::size_t r = rel(i);; r += block) {
            unsigned hits = 0;
            r = first_last_hits(h, r, hay.size(), key, hits);
            if (!hits) {  // the blocks stop here; the rest one place at a time
                i = m_base + r;
                break;
            }
            for (; hits; hits &= hits - 1) {
                const std::size_t at = m_base + r + static_cast<std::size_t>(__builtin_ctz(hits));
                if (rest_equal(at)) {
                    m_block_at = m_base + r;
                    m_block_hits = hits & (hits - 1);
                    return at;
                }
            }
        }
    }
#endif
    for (; i + m <= n; ++i) {
        const void* hit = std::memchr(h + rel(i), key[0], n - m + 1 - i);
        if (!hit) return npos;
        i = m_base + static_cast<std::size_t>(static_cast<const char*>(hit) - h);
        if (std::memcmp(h + rel(i), key.data(), m) == 0) return i;
    }
    return npos;
}

bool StreamFinder::accept(std::size_t p, bool final) {
    if (m_folds && !matches_at(p)) return false;
    bool word_before = false;
    if (p == m_floor) {
        word_before = m_word_before_floor;
    } else {
        const unsigned char b = at(p - 1);
        if (is_gbk_lead(b)) {
            if (!is_boundary(p, final)) return false;
        } else {
            // After a byte that is no lead byte a character always begins.
            word_before = is_word_byte(b) && (!is_gbk_trail(b) || is_boundary(p - 1, final));
        }
    }
    if (m_whole_word && word_before) return false;
    const std::size_t after = p + m_key.size();
    if (after >= end()) return true;
    const unsigned char next = at(after);
    if (m_lone_lead_end && is_gbk_trail(next)) return false;
    return !(m_whole_word && is_word_byte(next));
}

void StreamFinder::scan(bool final, MatchSink& sink) {
    const std::size_t m = m_key.size();
    while (m > 0 && settle_restart(final)) {
        const std::size_t p = next_occurrence(m_next);
        if (p == npos) {
            // Nothing ends by the end of the bytes so far.
            m_next = std::max(m_next, end() + 1 > m ? end() + 1 - m : 0);
            break;
        }
        if (p + m == end() && !final) {  // the byte after it decides
            m_next = p;
            break;
        }
        if (!accept(p, final)) {
            m_next = p + 1;
            continue;
        }
        sink.match(p);
        // Find Next goes on in the same text, which its own bytes describe: the boundaries
        // found so far still hold.
        if (!m_replacing) {
            m_next = p + m;
            continue;
        }
        const Left before = left_of(p);
        if (m_replacement.empty()) restart(p + m, before);
        else
            restart(p + m, before.has_prev && before.prev_starts_char && is_gbk_lead(before.prev)
                               ? m_after_pending
                               : m_after_plain);
    }
    // A later match starts here or after; it may look at the byte before.
    const std::size_t from = m == 0 ? end() : std::min(m_restart_pending ? m_start : m_next, end());
    sink.settled(final ? end() : from);
    const std::size_t keep = std::max(m_base, from > 0 ? from - 1 : 0);
    if (!m_restart_pending && keep > m_hi) run_start(keep);
    const std::size_t drop = keep - m_base;
    if (m_borrowed) {
        m_view.remove_prefix(drop);
    } else {
        m_own.erase(0, drop);
        m_view = m_own;
    }
    if (m_folds) m_folded.erase(0, drop);
    m_base = keep;
}

void StreamFinder::feed(BytesView chunk, MatchSink& sink) {
    const std::size_t seam = m_key.size() + 64;
    if (m_folds || chunk.size() <= 2 * seam) {
        m_own.append(chunk);
        m_view = m_own;
        if (m_folds) fold_into(chunk, m_folded);
        scan(false, sink);
        return;
    }
    // The bytes kept and the chunk's first ones, where a match may cross into the chunk; what
    // is kept after them lies in the chunk, which is searched where it is, not copied.
    const std::size_t chunk_start = end();
    m_own.append(chunk.substr(0, seam));
    m_view = m_own;
    scan(false, sink);
    m_view = chunk.substr(m_base - chunk_start);
    m_borrowed = true;
    scan(false, sink);
    m_own.assign(m_view);
    m_view = m_own;
    m_borrowed = false;
}

void StreamFinder::finish(MatchSink& sink) { scan(true, sink); }

}  // namespace kelpo
