#pragma once
// Find Next run again and again, and Replace All, over a text that comes in chunks: one pass
// over the bytes, a block scan for the pattern's first and last bytes with the character boundaries carried
// along, so a long text is searched in constant memory. The matches are those the steps over the whole text
// select downward from its start (pos_forward from the end of the last match), or those replace_run replaces
// downward from 0.

#include <cstddef>
#include <vector>

#include "search/find_options.h"
#include "text/bytes/bytes.h"

namespace kelpo {

// Told of the matches in order, and of how far the text is settled.
class MatchSink {
public:
    virtual ~MatchSink() = default;
    // A match at this offset of the text (as it was fed, before any replacement).
    virtual void match(std::size_t offset) = 0;
    // No later match starts before offset.
    virtual void settled(std::size_t offset) = 0;
};

class StreamFinder {
public:
    // options: frMatchCase and frWholeWord count. replacing: the matches of Replace All with
    // replacement (the text after each replaced match follows the replacement), else those
    // of Find Next steps. An empty pattern is never found.
    StreamFinder(BytesView pattern, FindOptions options, bool replacing = false, BytesView replacement = {});
    // The next bytes of the text. The sink hears of every match decided by them, then of
    // the offset settled; while it is told, bytes() holds the text from the last offset
    // settled on.
    void feed(BytesView chunk, MatchSink& sink);
    // The text has ended: the last matches, and the end as settled.
    void finish(MatchSink& sink);
    // Bytes [from, to) of the text, from >= the offset settled before this feed.
    BytesView bytes(std::size_t from, std::size_t to) const {
        return m_view.substr(from - m_base, to - from);
    }

private:
    struct Left {
        bool has_prev = false;
        unsigned char prev = 0;
        bool prev_starts_char = false;
    };
    void scan(bool final, MatchSink& sink);
    bool accept(std::size_t p, bool final);
    bool matches_at(std::size_t p) const;
    std::size_t next_occurrence(std::size_t from);
    void restart(std::size_t start, Left left);
    bool settle_restart(bool final);
    Left left_of(std::size_t p);
    // The start of the run of lead-range bytes before q, from the floor on: a boundary.
    std::size_t run_start(std::size_t q);
    bool is_boundary(std::size_t q, bool final);
    unsigned char at(std::size_t q) const { return byte_at(m_view, q - m_base); }
    std::size_t end() const { return m_base + m_view.size(); }

    Bytes m_key;                    // the pattern, its single-byte letters folded when case does not count
    Bytes m_scan_key;               // every ASCII letter of the pattern folded: what the scan looks for
    std::vector<bool> m_folded_at;  // key bytes that are single-byte characters, folded
    bool m_folds = false;
    bool m_lone_lead_end = false;
    bool m_whole_word = false;
    bool m_replacing = false;
    Bytes m_replacement;
    Left m_after_pending, m_after_plain;  // before the text after a replacement

    BytesView m_view;  // the text from m_base on: m_own, or the chunk being fed
    Bytes m_own;
    bool m_borrowed = false;
    Bytes m_folded;  // m_own with every ASCII letter folded, when the case does not count
    std::size_t m_base = 0;
    std::size_t m_next = 0;   // no match starts before
    std::size_t m_start = 0;  // where the scan last began, after m_left
    Left m_left;
    bool m_restart_pending = false;  // m_start is the end of the bytes so far: floor unknown
    std::size_t m_floor = 0;         // first boundary at or after m_start
    bool m_word_before_floor = false;
    std::size_t m_lo = 0, m_hi = 0;  // bytes [m_lo, m_hi) are lead-range; m_lo is a boundary
    std::size_t m_block_at = 0;      // a block of places from here was scanned: where the key
    unsigned m_block_hits = 0;       // may start in it after the last one returned
};

}  // namespace kelpo
