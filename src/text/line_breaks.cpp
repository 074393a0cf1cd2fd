#include "text/line_breaks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpo {

std::size_t find_either(BytesView text, std::size_t from, char a, char b) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(a), lf = _mm_set1_epi8(b);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == a || p[i] == b) return i;
    return n;
}

RawBreak next_raw_break(BytesView t, std::size_t from) {
    const std::size_t n = t.size();
    for (std::size_t i = find_cr_or_lf(t, from); i < n; i = find_cr_or_lf(t, i + 1)) {
        if (t[i] == '\r') return {i, i + 1 < n && t[i + 1] == '\n' ? std::size_t{2} : 1};
        // An LF right before CR LF is a byte of its row: the column scramble's length marker.
        if (!(i + 2 < n && t[i + 1] == '\r' && t[i + 2] == '\n')) return {i, 1};
    }
    return {n, 0};
}

Bytes normalize_line_breaks(Bytes text) {
    const BytesView t = text;
    RawBreak br = next_raw_break(t, 0);
    while (br.length == 2) br = next_raw_break(t, br.at + 2);
    if (br.length == 0) return text;
    const std::size_t n = t.size();
    Bytes out;
    out.reserve(n + n / 16 + 16);
    std::size_t row = 0;
    for (; br.length != 0; br = next_raw_break(t, row)) {
        out.append(t.substr(row, br.at - row));
        out += kCrLf;
        row = br.at + br.length;
    }
    out.append(t.substr(row));
    return out;
}

std::optional<std::size_t> find_zero_byte(BytesView text) {
    if (text.empty()) return std::nullopt;  // an empty view may hold no pointer for memchr
    const void* z = std::memchr(text.data(), 0, text.size());
    if (!z) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(z) - text.data());
}

}  // namespace kelpo
