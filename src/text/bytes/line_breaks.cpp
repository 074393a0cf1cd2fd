#include "text/bytes/line_breaks.h"

#include <bit>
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

namespace {

// f(i) for the offset i just past every CR LF of text, in order.
template <class F>
void each_crlf_end(BytesView text, F f) {
    const char* p = text.data();
    const std::size_t n = text.size();
    const auto at_lf = [&](std::size_t i) {
        if (i > 0 && p[i - 1] == '\r') f(i + 1);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Every LF of a block from one mask: rows are short, and a search per row costs more.
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        auto hits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf)));
        for (; hits; hits &= hits - 1) at_lf(i + static_cast<std::size_t>(std::countr_zero(hits)));
    }
#endif
    for (; i < n; ++i)
        if (p[i] == '\n') at_lf(i);
}

}  // namespace

std::vector<std::uint32_t> crlf_row_starts(BytesView text) {
    std::vector<std::uint32_t> out{0};
    each_crlf_end(text, [&](std::size_t i) { out.push_back(static_cast<std::uint32_t>(i)); });
    return out;
}

std::size_t crlf_count(BytesView text) {
    std::size_t n = 0;
    each_crlf_end(text, [&](std::size_t) { ++n; });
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

namespace {

// Whether the CR or LF at i is a lone break, which normalising makes CR LF. at(k) is the
// byte at k, or -1 past the end.
template <class At>
bool is_lone_break(std::size_t i, const At& at) {
    if (at(i) == '\r') return at(i + 1) != '\n';
    return at(i) == '\n' && !(i > 0 && at(i - 1) == '\r') && !(at(i + 1) == '\r' && at(i + 2) == '\n');
}

#if defined(__SSE2__)
// Bit k set when p[i + k] is a lone break; reads p[i - 1, i + 18).
unsigned lone_break_mask(const char* p, std::size_t i) {
    const auto load = [p](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)); };
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i v = load(i), before = load(i - 1), next = load(i + 1), after_next = load(i + 2);
    const __m128i lone_cr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr));
    const __m128i kept_lf = _mm_or_si128(
        _mm_cmpeq_epi8(before, cr), _mm_and_si128(_mm_cmpeq_epi8(next, cr), _mm_cmpeq_epi8(after_next, lf)));
    const __m128i lone_lf = _mm_andnot_si128(kept_lf, _mm_cmpeq_epi8(v, lf));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lone_cr, lone_lf)));
}
constexpr std::size_t kBlock = 16;
#endif

std::size_t count_lone_breaks(BytesView t) {
    const std::size_t n = t.size();
    const auto at = [&](std::size_t k) -> int { return k < n ? static_cast<unsigned char>(t[k]) : -1; };
    std::size_t count = 0, i = 0;
    if (n > 0) count += is_lone_break(i++, at);
#if defined(__SSE2__)
    for (; i + kBlock + 2 <= n; i += kBlock)
        if (const unsigned m = lone_break_mask(t.data(), i))
            count += static_cast<std::size_t>(std::popcount(m));
#endif
    for (; i < n; ++i) count += is_lone_break(i, at);
    return count;
}

// Turns every lone CR or LF of text[0, n) into CR LF within text itself, which holds n + grow
// bytes, grow being the number of lone breaks: rows move up from the end, so no byte is read
// after it was overwritten. The two bytes past the unmoved part, which the kind of a break
// just before it depends on, are kept aside.
void expand_breaks_in_place(Bytes& text, std::size_t n, std::size_t grow) {
    char* p = text.data();
    std::size_t unmoved = n;   // [0, unmoved) holds the original bytes
    std::size_t w = n + grow;  // [w, n + grow) holds the result
    int past[2] = {-1, -1};    // the original bytes at unmoved and unmoved + 1; -1: the end
    const auto at = [&](std::size_t k) -> int {
        return k < unmoved ? static_cast<unsigned char>(p[k]) : past[k - unmoved];
    };
    std::size_t scan = n;  // no lone break in [scan, unmoved)
    while (w > unmoved) {
        std::size_t i = Bytes::npos;
        while (scan > 0 && i == Bytes::npos) {
#if defined(__SSE2__)
            if (scan >= kBlock + 1 && scan + 2 <= unmoved) {
                scan -= kBlock;
                if (const unsigned m = lone_break_mask(p, scan))
                    i = scan + static_cast<std::size_t>(31 - __builtin_clz(m));
                continue;
            }
#endif
            --scan;
            if (is_lone_break(scan, at)) i = scan;
        }
        if (i == Bytes::npos) break;  // unreachable while lone breaks remain
        const int kept[2] = {at(i), at(i + 1)};
        const std::size_t tail = unmoved - i - 1;
        std::memmove(p + w - tail, p + i + 1, tail);
        w -= tail + 2;
        p[w] = '\r';
        p[w + 1] = '\n';
        unmoved = scan = i;
        past[0] = kept[0];
        past[1] = kept[1];
    }
}

}  // namespace

Bytes normalize_line_breaks(Bytes text) {
    const std::size_t grow = count_lone_breaks(text);  // one byte for each lone CR or LF
    if (grow == 0) return text;
    const std::size_t n = text.size();
    if (text.capacity() >= n + grow) {  // room the reader left: no second buffer
        text.resize(n + grow);
        expand_breaks_in_place(text, n, grow);
        return text;
    }
    const BytesView t = text;
    Bytes out;
    out.reserve(n + grow);
    std::size_t row = 0;
    for (RawBreak br = next_raw_break(t, 0); br.length != 0; br = next_raw_break(t, row)) {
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
