/*
 * Finds a byte pattern in GBK text, accepting only matches that begin and end between characters,
 * and lists the matches that repeated searching down or up would replace. Matcher prepares the
 * pattern; ForwardScan walks the text with it and yields, in ascending order, candidates whose
 * left side is right, while the caller tests the right side with right_ok. run_down restarts one
 * scan after each match; run_up scans blocks from the end backwards and hands each block's
 * candidates to take_up. BoundaryProbe settles whether a character begins at a place, which the
 * bytes alone do not show because lead bytes can also be trail bytes.
 */
#include "search/scan.h"

#include <algorithm>
#include <cstring>

#include "search/find_options.h"
#include "search/search.h"
#include "text/gbk/gbk.h"

namespace kelpo::search_detail {
namespace {

// Caps the doubling of blocks in next_first_byte and run_up; the latter exceeds it only when given
// a larger first block.
constexpr std::size_t kMaxBlock = std::size_t{1} << 16;

// Unsigned, so that bytes from 0x80 up compare by value and not as negative chars.
const unsigned char* bytes_of(BytesView s) { return reinterpret_cast<const unsigned char*>(s.data()); }

bool is_ascii_letter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

}  // namespace

// True when the byte before a place is a lead byte still waiting for its trail, so that a trail
// byte put at that place would join it.
bool ends_in_pending_lead(LeftContext left) {
    return left.has_prev && left.prev_starts_char && is_gbk_lead(left.prev);
}

// The left context that the inserted text leaves for whatever follows it. The replacement must not
// be empty, as its last byte is read. pending_lead says that an unpaired lead byte stands before
// it, which can shift the pairing: for 0x81 0x41 the last byte is a trail when nothing is pending,
// but begins a character when the pending lead has taken 0x81.
LeftContext left_after(BytesView replacement, bool pending_lead) {
    bool starts = true;
    for (const char ch : replacement) {
        const auto c = static_cast<unsigned char>(ch);
        starts = !(pending_lead && is_gbk_trail(c));
        pending_lead = starts && is_gbk_lead(c);
    }
    return {true, static_cast<unsigned char>(replacement.back()), starts};
}

RightContext right_context_in(BytesView text, std::size_t pos) {
    if (pos >= text.size()) return {};
    return {true, byte_at(text, pos)};
}

// Whether a character begins at q. A character always begins after a byte that is no lead byte, so
// it is enough to go back over the run of lead bytes before q to its start x and pair them from
// there. m_lo to m_hi remembers the last run, so ascending queries do not walk a long run again
// and again.
bool BoundaryProbe::is_boundary(std::size_t q) {
    std::size_t x;
    if (q >= m_lo && q <= m_hi) {
        x = m_lo;
    } else if (q > m_hi) {
        std::size_t j = q;
        while (j > m_hi && is_gbk_lead(byte_at(m_text, j - 1))) --j;
        // A walk that reaches m_hi has joined the remembered run, whose start m_lo then serves for
        // q as well.
        x = j == m_hi ? m_lo : j;
        m_lo = x;
        m_hi = q;
    } else {
        std::size_t j = q;
        while (j > m_floor && is_gbk_lead(byte_at(m_text, j - 1))) --j;
        x = j;
        m_lo = x;
        m_hi = q;
    }
    // An even run pairs up completely. After an odd one the last lead byte is left over and takes
    // the byte at q if that can be a trail: with three lead bytes before q, the first two form a
    // character and the third waits.
    if ((q - x) % 2 == 0) return true;
    return q >= m_text.size() || !is_gbk_trail(byte_at(m_text, q));
}

LeftContext left_context_in(BytesView text, std::size_t pos, BoundaryProbe& probe) {
    if (pos == 0) return {};
    // The previous byte begins a character exactly when its own place is a boundary.
    return {true, byte_at(text, pos - 1), probe.is_boundary(pos - 1)};
}

// Copies the pattern with its single-byte letters folded to upper case, then builds the KMP
// failure table. A letter value inside a double-byte character is a trail byte and stays as it is.
// m_folds is set only if there is a letter to fold, so other patterns take the faster memmem path
// even when case is ignored.
Matcher::Matcher(BytesView pattern, bool match_case) : m_key(pattern) {
    for (std::size_t i = 0; i < pattern.size();) {
        const std::size_t n = gbk_char_length(pattern, i);
        const unsigned char b = byte_at(pattern, i);
        if (n == 1) {
            if (!match_case && is_ascii_letter(b)) {
                m_key[i] = static_cast<char>(fold_ascii(b));
                m_folds = true;
            }
            if (i + 1 == pattern.size() && is_gbk_lead(b)) m_ends_with_lone_lead = true;
        }
        i += n;
    }
    const std::size_t m = m_key.size();
    m_fail.assign(m + 1, 0);
    std::uint32_t k = 0;
    for (std::size_t i = 1; i < m; ++i) {
        while (k > 0 && m_key[i] != m_key[k]) k = m_fail[k];
        if (m_key[i] == m_key[k]) ++k;
        // m_fail[i + 1] is the length of the longest proper prefix of the key's first i + 1 bytes
        // that also ends them. For ABA the table is 0 0 0 1.
        m_fail[i + 1] = k;
    }
}

bool Matcher::right_ok(RightContext right, bool whole_word) const {
    if (!right.has_next) return true;
    // The text's next byte would pair with the pattern's last one, so the match would end inside a
    // character.
    if (m_ends_with_lone_lead && is_gbk_trail(right.next)) return false;
    return !(whole_word && is_word_byte(right.next));
}

ForwardScan::ForwardScan(const Matcher& matcher, BytesView text, std::size_t start, LeftContext left,
                         std::size_t limit, bool whole_word)
    : m_matcher(matcher),
      m_text(text),
      m_limit(std::min(limit, text.size())),
      m_whole_word(whole_word),
      m_probe(text, start) {
    restart(start, left);
}

// Sets the scan to begin at start, with left describing what stands before it; after a replacement
// that is the inserted text and not the bytes of m_text.
void ForwardScan::restart(std::size_t start, LeftContext left) {
    m_start = start;
    m_left = left;
    m_floor = start;
    // A trail byte can have the value of a letter, so the byte must also begin a character to
    // count as a word byte.
    m_word_before_floor = left.has_prev && left.prev_starts_char && is_word_byte(left.prev);
    if (ends_in_pending_lead(left) && start < m_text.size() && is_gbk_trail(byte_at(m_text, start))) {
        // The lead byte before start takes the byte at start: the next boundary is after it.
        m_floor = start + 1;
        // What stands before the new floor is a double-byte character, never a word byte.
        m_word_before_floor = false;
    }
    m_probe = BoundaryProbe(m_text, m_floor);
    m_i = m_known_at = m_floor;
    m_k = 0;
    m_after_lead = false;
    m_known_boundary = true;
}

// Filters the raw occurrences: one that starts on a trail byte is dropped, and with whole_word
// also one that follows a word byte. The text before m_floor is judged by the stored context, not
// by reading m_text.
std::size_t ForwardScan::next_candidate() {
    for (;;) {
        const std::size_t p = next_occurrence();
        if (p == npos) return npos;
        bool word_before = false;
        if (p == m_floor) {
            word_before = m_word_before_floor;
        } else {
            const unsigned char b = byte_at(m_text, p - 1);
            if (is_gbk_lead(b)) {
                if (!m_probe.is_boundary(p)) continue;
            } else {
                // After a byte that is no lead byte a character always begins.
                word_before = is_word_byte(b) && (!is_gbk_trail(b) || m_probe.is_boundary(p - 1));
            }
        }
        if (m_whole_word && word_before) continue;
        return p;
    }
}

LeftContext ForwardScan::left_of(std::size_t p) {
    if (p == m_start) return m_left;
    const unsigned char b = byte_at(m_text, p - 1);
    // Only when restart moved the floor up by one: the byte at start is then the trail of the lead
    // byte before it.
    if (p - 1 < m_floor) return {true, b, false};
    return {true, b, m_probe.is_boundary(p - 1)};
}

// Keeps what the folding loop knows about m_i when it stops there, so that next_occurrence need
// not ask the probe about that place.
void ForwardScan::note_parse_state() {
    m_known_at = m_i;
    m_known_boundary = !(m_after_lead && m_i < m_text.size() && is_gbk_trail(byte_at(m_text, m_i)));
}

// First place in [from, end) that holds the key's first byte, in either case if that is a folded
// letter; npos if there is none. It looks at bytes only, so the caller must still check that a
// character begins there.
std::size_t ForwardScan::next_first_byte(std::size_t from, std::size_t end) {
    const unsigned char* t = bytes_of(m_text);
    if (from >= end) return npos;
    const unsigned char first = byte_at(m_matcher.key(), 0);
    if (!(m_matcher.folds() && first >= 'A' && first <= 'Z')) {
        const void* hit = std::memchr(t + from, first, end - from);
        return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - t) : npos;
    }
    // Either case, a growing block at a time: a case that never occurs costs no more than the
    // way to the other one, not the rest of the text.
    for (std::size_t a = from, block = 256; a < end; a += block, block = std::min(block * 2, kMaxBlock)) {
        const std::size_t n = std::min(block, end - a);
        const void* upper = std::memchr(t + a, first, n);
        const void* lower = std::memchr(t + a, first + 32, n);
        if (upper || lower) {
            const auto* hit = static_cast<const unsigned char*>(!upper   ? lower
                                                                : !lower ? upper
                                                                         : std::min(upper, lower));
            return static_cast<std::size_t>(hit - t);
        }
    }
    return npos;
}

// Next place where the key's bytes occur, overlapping ones included, or npos. m_i is the next byte
// to read and m_k the number of key bytes matched just before it; both persist between calls.
// Without folding the result may start inside a character, which next_candidate sorts out.
std::size_t ForwardScan::next_occurrence() {
    const BytesView key = m_matcher.key();
    const std::size_t m = key.size();
    const auto& fail = m_matcher.fail();
    const bool folds = m_matcher.folds();
    const unsigned char* t = bytes_of(m_text);
    if (m == 0) return npos;
    for (;;) {
        // The first test keeps the unsigned subtraction from wrapping, as restart can put m_i past
        // the limit.
        if (m_k == 0) {
            // Nothing partly matched: jump to where an occurrence can begin.
            if (m_i > m_limit || m_limit - m_i < m) return npos;
            if (!folds) {
                const void* hit = memmem(t + m_i, m_limit - m_i, key.data(), m);
                if (!hit) {
                    m_i = m_limit;
                    return npos;
                }
                const auto p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - t);
                m_i = p + m;
                // Going on from the longest border finds overlapping occurrences. For ABA in ABABA
                // the first hit is 0, with m_i = 3 and m_k = 1; reading B and A completes the next
                // one at 5 - 3 = 2.
                m_k = fail[m];
                return p;
            }
            // The end is one past the last place where m bytes still fit before the limit.
            const std::size_t j = next_first_byte(m_i, m_limit - m + 1);
            if (j == npos) {
                m_i = m_limit;
                return npos;
            }
            const bool starts = j == m_known_at ? m_known_boundary : m_probe.is_boundary(j);
            m_i = j;
            if (!starts) {
                // A trail byte: no match starts here, and nothing is partly matched.
                ++m_i;
                continue;
            }
            m_after_lead = false;
        }
        // KMP over the bytes, folded as the text's characters allow when folding.
        while (m_i < m_limit) {
            unsigned char c = t[m_i];
            if (folds) {
                // A trail byte is compared unfolded: in 0x81 0x61 the second byte is not the
                // letter a.
                const bool trail = m_after_lead && is_gbk_trail(c);
                if (!trail) c = fold_ascii(c);
                m_after_lead = !trail && is_gbk_lead(c);
            }
            std::uint32_t k = m_k;
            while (k > 0 && static_cast<unsigned char>(key[k]) != c) k = fail[k];
            if (static_cast<unsigned char>(key[k]) == c) ++k;
            ++m_i;
            if (k == m) {
                m_k = fail[m];
                if (folds) note_parse_state();
                return m_i - m;
            }
            m_k = k;
            // With nothing matched, the fast jump at the top of the outer loop takes over again.
            if (k == 0) break;
        }
        if (m_k != 0) return npos;  // the limit cuts a partial match
        if (folds) note_parse_state();
    }
}

// Finds up to max_count matches downwards from from, each searched as if those before it had been
// replaced already. The text itself is not changed, so the places returned are those in the
// original text.
std::vector<std::size_t> run_down(const Matcher& matcher, BytesView text, std::size_t from,
                                  BytesView replacement, bool whole_word, std::size_t max_count,
                                  const BoundaryIndex* known) {
    std::vector<std::size_t> found;
    const std::size_t m = matcher.size();
    if (m == 0 || from > text.size()) return found;
    BoundaryProbe probe(text, known && from > 0 ? known->floor(from - 1) : 0);
    LeftContext left = left_context_in(text, from, probe);
    LeftContext after_pending, after_plain;
    // The context after the replacement depends on the text before it only through a pending lead
    // byte, so two precomputed answers serve every match.
    if (!replacement.empty()) {
        after_pending = left_after(replacement, true);
        after_plain = left_after(replacement, false);
    }
    ForwardScan scan(matcher, text, from, left, text.size(), whole_word);
    while (found.size() < max_count) {
        std::size_t p;
        do {
            p = scan.next_candidate();
        } while (p != npos && !matcher.right_ok(right_context_in(text, p + m), whole_word));
        if (p == npos) break;
        found.push_back(p);
        // The next search starts after the inserted text, which now stands before it.
        const LeftContext at = scan.left_of(p);
        // With nothing inserted, whatever stood before the match now stands before the rest.
        if (replacement.empty()) left = at;
        else left = ends_in_pending_lead(at) ? after_pending : after_plain;
        // Continuing after the match keeps the accepted matches from overlapping.
        scan.restart(p + m, left);
    }
    return found;
}

// The upward counterpart of run_down, starting at end. As scanning only works forwards, the text
// is cut into blocks from the end back, each scanned forwards.
std::vector<std::size_t> run_up(const Matcher& matcher, BytesView text, std::size_t end,
                                BytesView replacement, bool whole_word, std::size_t max_count,
                                std::size_t first_block, const BoundaryIndex* known) {
    const std::size_t m = matcher.size();
    if (m == 0 || end > text.size() || max_count == 0) return {};
    // Block starts move down; without known boundaries one probe from the start serves them
    // all, with them each start gets a probe from a boundary just before it.
    std::size_t back_floor = known ? text.size() + 1 : 0;
    BoundaryProbe back(text, 0);
    const auto left_at = [&](std::size_t a) {
        // Without known boundaries back_floor is 0, so this is never true and the null known is
        // not used. With them the first start above 0 always looks one up.
        if (a > 0 && a - 1 < back_floor) {
            back_floor = known->floor(a - 1);
            back = BoundaryProbe(text, back_floor);
        }
        return left_context_in(text, a, back);
    };
    UpWalk walk{end, right_context_in(text, end), {}};
    std::size_t block_end = end;
    // A block of 0 bytes would never move block_end down.
    std::size_t block = std::max<std::size_t>(first_block, 1);
    std::vector<UpCandidate> candidates;
    const auto byte_of = [&](std::size_t i) { return byte_at(text, i); };
    while (block_end > 0 && walk.end >= m) {
        const std::size_t a = block_end > block ? block_end - block : 0;
        block = std::min(block * 2, std::max(kMaxBlock, first_block));
        // The block owns the occurrences starting in [a, block_end), though they may end beyond
        // it. With block_end 100 and m 3 the limit is 102, so the last start is 99 and no
        // occurrence is seen in two blocks.
        const std::size_t limit = std::min(block_end - 1 + m, walk.end);
        candidates.clear();
        ForwardScan scan(matcher, text, a, left_at(a), limit, whole_word);
        // Candidates failing the right-hand test are kept with that result, not dropped, so
        // take_up sees them all, in ascending order.
        for (std::size_t p; (p = scan.next_candidate()) != npos;)
            candidates.push_back({p, matcher.right_ok(right_context_in(text, p + m), whole_word)});
        if (!take_up(matcher, candidates, replacement, whole_word, max_count, byte_of, walk)) break;
        block_end = a;
    }
    return std::move(walk.found);
}

}  // namespace kelpo::search_detail
