#include "search/sliced_search.h"

#include <algorithm>

#include "search/scan.h"
#include "text/gbk/gbk.h"

namespace kelpo {

using search_detail::ForwardScan;
using search_detail::LeftContext;
using search_detail::Matcher;

namespace {

// A slice with fewer bytes than a pattern and this after the search position is read
// together with the slices after it, this many bytes at once.
constexpr std::size_t kShortSlice = 4096;
constexpr std::size_t kJoined = 16384;
constexpr std::size_t kMaxBlock = std::size_t{1} << 16;

unsigned char byte_of(const SlicedText& text, std::size_t i) { return byte_at(text.slice_from(i), 0); }

// The text's own rule (scan.h): from the last byte that is no lead byte, every byte up to q
// is a lead byte, so the parity of the distance decides, and a lone lead takes no non-trail.
bool is_boundary(const SlicedText& text, std::size_t q) {
    if (q == 0 || q >= text.size()) return true;
    const std::size_t last = text.last_non_lead_before(q);
    const std::size_t run = last == npos ? 0 : last + 1;
    return (q - run) % 2 == 0 || !is_gbk_trail(byte_of(text, q));
}

LeftContext left_at(const SlicedText& text, std::size_t pos) {
    if (pos == 0) return {};
    return {true, byte_of(text, pos - 1), is_boundary(text, pos - 1)};
}

// [start, end) as one view: the slice itself where one holds it all, else a copy in scratch.
BytesView view_of(const SlicedText& text, std::size_t start, std::size_t end, Bytes& scratch) {
    if (start == end) return {};
    const BytesView slice = text.slice_from(start);
    if (slice.size() >= end - start) return slice.substr(0, end - start);
    scratch.clear();
    append_range(text, start, end, scratch);
    return scratch;
}

std::vector<std::size_t> run_down(const Matcher& matcher, const SlicedText& text, std::size_t from,
                                  BytesView replacement, bool whole_word, std::size_t max_count) {
    std::vector<std::size_t> found;
    const std::size_t m = matcher.size(), n = text.size();
    if (m == 0 || from > n || max_count == 0) return found;
    LeftContext after_pending, after_plain;
    if (!replacement.empty()) {
        after_pending = search_detail::left_after(replacement, true);
        after_plain = search_detail::left_after(replacement, false);
    }
    LeftContext left = left_at(text, from);
    Bytes scratch;
    // Windows from pos on: in each, the starts whose match and the byte after it lie inside
    // are decided; the rest (the last m bytes) begin the next window.
    for (std::size_t pos = from; n - pos >= m;) {
        BytesView w = text.slice_from(pos);
        if (w.size() < m + kShortSlice && pos + w.size() < n)
            w = view_of(text, pos, std::min(n, pos + m + kJoined), scratch);
        const bool last = pos + w.size() == n;
        ForwardScan scan(matcher, w, 0, left, w.size(), whole_word);
        std::size_t start = 0;
        for (std::size_t p; (p = scan.next_candidate()) != npos;) {
            if (!last && p + m >= w.size()) break;
            if (!matcher.right_ok(search_detail::right_context_in(w, p + m), whole_word)) continue;
            found.push_back(pos + p);
            if (found.size() == max_count) return found;
            // As run_down in scan.cpp: the next search starts after the inserted text.
            const LeftContext at = scan.left_of(p);
            if (replacement.empty()) left = at;
            else left = search_detail::ends_in_pending_lead(at) ? after_pending : after_plain;
            start = p + m;
            scan.restart(start, left);
        }
        if (last) break;
        const std::size_t next = std::max(start, w.size() - m);
        if (next > start) left = scan.left_of(next);
        pos += next;
    }
    return found;
}

std::vector<std::size_t> run_up(const Matcher& matcher, const SlicedText& text, std::size_t end,
                                BytesView replacement, bool whole_word, std::size_t max_count) {
    const std::size_t m = matcher.size(), n = text.size();
    if (m == 0 || end > n || max_count == 0) return {};
    // As run_up in scan.cpp, each block read as one view with the byte after its limit.
    search_detail::UpWalk walk{
        end,
        end < n ? search_detail::RightContext{true, byte_of(text, end)} : search_detail::RightContext{},
        {}};
    std::size_t block_end = end;
    std::size_t block = 256;
    std::vector<search_detail::UpCandidate> candidates;
    Bytes scratch;
    const auto byte_in_text = [&](std::size_t i) { return byte_of(text, i); };
    while (block_end > 0 && walk.end >= m) {
        const std::size_t a = block_end > block ? block_end - block : 0;
        block = std::min(block * 2, kMaxBlock);
        const std::size_t limit = std::min(block_end - 1 + m, walk.end);
        const BytesView w = view_of(text, a, std::min(n, limit + 1), scratch);
        candidates.clear();
        ForwardScan scan(matcher, w, 0, left_at(text, a), limit - a, whole_word);
        for (std::size_t p; (p = scan.next_candidate()) != npos;)
            candidates.push_back(
                {a + p, matcher.right_ok(search_detail::right_context_in(w, p + m), whole_word)});
        if (!search_detail::take_up(matcher, candidates, replacement, whole_word, max_count, byte_in_text,
                                    walk))
            break;
        block_end = a;
    }
    return std::move(walk.found);
}

}  // namespace

std::size_t WholeText::last_non_lead_before(std::size_t offset) const {
    for (std::size_t i = std::min(offset, m_text.size()); i > 0; --i)
        if (!is_gbk_lead(byte_at(m_text, i - 1))) return i - 1;
    return npos;
}

void append_range(const SlicedText& text, std::size_t start, std::size_t end, Bytes& out) {
    while (start < end) {
        const BytesView s = text.slice_from(start);
        const std::size_t k = std::min(s.size(), end - start);
        out.append(s.substr(0, k));
        start += k;
    }
}

std::size_t pos_forward(const SlicedText& text, BytesView pattern, std::size_t from, FindOptions options) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const auto found = run_down(matcher, text, from, {}, has_option(options, frWholeWord), 1);
    return found.empty() ? npos : found.front();
}

std::size_t pos_backward(const SlicedText& text, BytesView pattern, std::size_t end, FindOptions options) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const auto found = run_up(matcher, text, end, {}, has_option(options, frWholeWord), 1);
    return found.empty() ? npos : found.front();
}

ReplaceRunResult replace_run(const SlicedText& text, BytesView pattern, BytesView replacement,
                             std::size_t bound, FindOptions options, std::size_t max_count) {
    const Matcher matcher(pattern, has_option(options, frMatchCase));
    const bool whole_word = has_option(options, frWholeWord);
    const bool down = has_option(options, frDown);
    auto found = down ? run_down(matcher, text, bound, replacement, whole_word, max_count)
                      : run_up(matcher, text, bound, replacement, whole_word, max_count);
    ReplaceRunResult result;
    result.count = found.size();
    if (found.empty()) return result;
    if (!down) std::reverse(found.begin(), found.end());
    const std::size_t m = pattern.size();
    // Matches closer than this share one edit, with the bytes between them copied; a match
    // further on starts an edit of its own, so a run over a large text copies little.
    constexpr std::size_t kJoinGap = 64 * 1024;
    std::ptrdiff_t grown = 0;  // by the edits before the last one
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i] - (found[i - 1] + m) >= kJoinGap) {
            if (i > 0)
                grown += static_cast<std::ptrdiff_t>(result.edits.back().bytes.size()) -
                         static_cast<std::ptrdiff_t>(result.edits.back().length);
            result.edits.push_back({found[i], 0, {}});
        } else {
            append_range(text, found[i - 1] + m, found[i], result.edits.back().bytes);
        }
        TextEdit& edit = result.edits.back();
        edit.bytes.append(replacement);
        edit.length = found[i] + m - edit.start;
    }
    const TextEdit& last = result.edits.back();
    result.last_start = down ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last.start) + grown) +
                                   last.bytes.size() - replacement.size()
                             : result.edits.front().start;
    result.edit.start = result.edits.front().start;
    result.edit.length = last.start + last.length - result.edit.start;
    return result;
}

}  // namespace kelpo
