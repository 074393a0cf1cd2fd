#pragma once
// The scanning machinery behind pos_forward, pos_backward and replace runs. Internal to the
// search library; tests reach it to drive block sizes.
//
// A match is an occurrence of the pattern that starts on a character boundary of the text and
// does not end inside a character, compared with single-byte ASCII letters folded when the
// case does not count. With whole word, the character before it and the byte after it must
// not be a single-byte word character.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo {
class BoundaryIndex;
}

namespace kelpo::search_detail {

inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The byte before a position of the text being searched, as that text stands.
struct LeftContext {
    bool has_prev = false;  // false: the position is the start of the text
    unsigned char prev = 0;
    bool prev_starts_char = false;  // prev is not the trail byte of a double-byte character
};

// The byte after a position; none at the end of the text.
struct RightContext {
    bool has_next = false;
    unsigned char next = 0;
};

RightContext right_context_in(BytesView text, std::size_t pos);

// Whether the byte before is a lead byte that starts a character (and so may take the next).
bool ends_in_pending_lead(LeftContext left);
// The byte before the end of replacement once it follows a text whose last byte is (or is not)
// a lead byte starting a character. replacement is not empty.
LeftContext left_after(BytesView replacement, bool pending_lead);

// Character boundaries of text at positions from a known boundary (the floor) on, found from
// the run of lead-range bytes before the position: a boundary x followed only by lead-range
// bytes up to q makes q a boundary when q - x is even, or when it is odd and q holds no trail
// byte. The run is cached, so queries that move one way (or step back by one) cost O(text)
// in all.
class BoundaryProbe {
public:
    BoundaryProbe(BytesView text, std::size_t floor)
        : m_text(text), m_floor(floor), m_lo(floor), m_hi(floor) {}
    // q in [floor, size]; the end of the text is a boundary.
    bool is_boundary(std::size_t q);

private:
    BytesView m_text;
    std::size_t m_floor;
    // Bytes [m_lo, m_hi) are lead-range bytes and m_lo is a boundary.
    std::size_t m_lo, m_hi;
};

LeftContext left_context_in(BytesView text, std::size_t pos, BoundaryProbe& probe);

// A pattern prepared for scanning: the bytes compared (the pattern with its single-byte
// letters folded when the case does not count) and their KMP failure links.
class Matcher {
public:
    Matcher(BytesView pattern, bool match_case);
    std::size_t size() const { return m_key.size(); }
    BytesView key() const { return m_key; }
    const std::vector<std::uint32_t>& fail() const { return m_fail; }
    // Text letters are folded while scanning, which needs the text's characters.
    bool folds() const { return m_folds; }
    // Whether the byte after an occurrence lets it stand: no trail byte after a final lone
    // lead byte (the match would end inside a character), no word byte with whole word.
    bool right_ok(RightContext right, bool whole_word) const;

private:
    Bytes m_key;
    std::vector<std::uint32_t> m_fail;
    bool m_folds = false;
    bool m_ends_with_lone_lead = false;
};

// Occurrences from start on, ending by limit, that start on a boundary and (with whole word)
// follow no word character, in increasing order. Overlapping occurrences are all seen. The
// text before start is described by left, so the scan can stand for a text whose bytes before
// start were replaced; the bytes from start to limit (and the one after) are the text's own.
class ForwardScan {
public:
    ForwardScan(const Matcher& matcher, BytesView text, std::size_t start, LeftContext left,
                std::size_t limit, bool whole_word);
    // Scans again from a later start, as if new; what it learnt of the bytes beyond stays,
    // so a run of restarts costs no more than one scan.
    void restart(std::size_t start, LeftContext left);
    std::size_t next_candidate();  // npos when none is left
    // The byte before a returned candidate p, as the scanned text stands.
    LeftContext left_of(std::size_t p);

private:
    std::size_t next_occurrence();
    std::size_t next_first_byte(std::size_t from, std::size_t end);
    void note_parse_state();

    const Matcher& m_matcher;
    BytesView m_text;
    std::size_t m_limit;
    bool m_whole_word;
    BoundaryProbe m_probe;
    std::size_t m_start = 0;
    LeftContext m_left;
    std::size_t m_floor = 0;  // first boundary at or after start
    bool m_word_before_floor = false;
    std::size_t m_i = 0;         // next byte to read
    std::uint32_t m_k = 0;       // KMP state: pattern bytes matched before m_i
    bool m_after_lead = false;   // folding only: byte m_i - 1 is a lead byte starting a character
    std::size_t m_known_at = 0;  // folding only: a position whose boundary status is known
    bool m_known_boundary = true;
};

// The matches of a replace run, in the order of a step-by-step run that replaces each match
// by replacement and goes on after it (down: from `from` to the end; up: ending by `end`, each
// next one ending by the start of the last). At most max_count. Up scans blocks backward,
// the first of first_block bytes, doubling. known, when given, holds the text's boundaries.
std::vector<std::size_t> run_down(const Matcher& matcher, BytesView text, std::size_t from,
                                  BytesView replacement, bool whole_word, std::size_t max_count,
                                  const BoundaryIndex* known = nullptr);
std::vector<std::size_t> run_up(const Matcher& matcher, BytesView text, std::size_t end,
                                BytesView replacement, bool whole_word, std::size_t max_count,
                                std::size_t first_block = 256, const BoundaryIndex* known = nullptr);

// An upward run's walk: the bytes before end are the text's own, and right is the byte at
// end as the run left it (the replacement's first byte once a match is taken).
struct UpWalk {
    std::size_t end = 0;
    RightContext right;
    std::vector<std::size_t> found;
};

// A candidate of an upward run's block, judged on its right by the text's own byte after it.
struct UpCandidate {
    std::size_t pos;
    bool right_ok;
};

// One block's candidates (in text order) taken last first, as a step-by-step run upward takes
// them: each that ends by walk.end and may stand before what the walk left there. byte_at(i)
// is the text's byte i. False once max_count matches are found.
template <class ByteAt>
bool take_up(const Matcher& matcher, const std::vector<UpCandidate>& candidates, BytesView replacement,
             bool whole_word, std::size_t max_count, ByteAt byte_at, UpWalk& walk) {
    const std::size_t m = matcher.size();
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const std::size_t p = it->pos;
        if (p + m > walk.end) continue;
        if (!(p + m == walk.end ? matcher.right_ok(walk.right, whole_word) : it->right_ok)) continue;
        walk.found.push_back(p);
        if (walk.found.size() == max_count) return false;
        if (!replacement.empty()) walk.right = {true, static_cast<unsigned char>(replacement.front())};
        else if (p + m < walk.end) walk.right = {true, byte_at(p + m)};
        walk.end = p;
    }
    return true;
}

}  // namespace kelpo::search_detail
