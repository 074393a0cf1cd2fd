/*
 * Stores a text as a table of spans over one arena, each span recording whether its break is soft.
 * Edits append the new bytes at the arena's end and redirect spans, leaving the old bytes dead
 * until maybe_compact packs the live ones. put, most inserts and the removal of the last row go
 * through replace_rows, while an add before the final empty row has a shorter path. m_live must
 * equal the sum of the span lengths, and the table must never be empty, because many methods read
 * its first or last row unchecked.
 */
#include "text/bytes/byte_lines.h"

#include <algorithm>
#include <utility>

#include "text/bytes/line_breaks.h"

namespace kelpo {

namespace {

constexpr std::size_t kCompactSlack = std::size_t{1} << 16;

// Offset of the first CR LF at or after from, or npos.
std::size_t find_crlf(BytesView t, std::size_t from) {
    // A CR or LF on its own is skipped and stays part of its row: in "a\rb\r\n" the CR at 1 is
    // rejected and 3 is returned. The i + 1 test keeps a CR in the last byte from being read past
    // the end.
    for (std::size_t i = find_cr_or_lf(t, from); i + 1 < t.size(); i = find_cr_or_lf(t, i + 1))
        if (t[i] == '\r' && t[i + 1] == '\n') return i;
    return BytesView::npos;
}

bool points_into(const Bytes& arena, BytesView s) {
    if (s.empty() || arena.empty()) return false;
    const char* b = arena.data();
    return s.data() >= b && s.data() < b + arena.size();
}

}  // namespace

ByteLines ByteLines::from_rows(const std::vector<Bytes>& rows) {
    ByteLines lines;
    if (rows.empty()) return lines;
    std::size_t total = 0;
    for (const auto& r : rows) total += r.size() + 2;
    lines.m_arena.reserve(total);
    lines.m_rows.clear();
    lines.m_rows.reserve(rows.size());
    for (const auto& r : rows) {
        // The rows lie back to back with no CR LF in the arena: "ab" and "cd" give "abcd" with
        // spans (0,2) and (2,2). text() supplies the breaks, and text_view() finds no ready text
        // here.
        lines.m_rows.push_back(Span{lines.m_arena.size(), r.size()});
        lines.m_arena += r;
        lines.m_live += r.size();
    }
    return lines;
}

RowIndex ByteLines::count() const {
    const RowIndex n = rows();
    return m_rows.back().length == 0 ? n - 1 : n;
}

BytesView ByteLines::row(RowIndex i) const {
    const Span& s = m_rows[static_cast<std::size_t>(i)];
    return BytesView(m_arena).substr(s.offset, s.length);
}

Bytes ByteLines::get(RowIndex i) const { return has_row(i) ? Bytes(row(i)) : Bytes(); }

std::size_t ByteLines::text_size() const { return m_live + 2 * (m_rows.size() - 1); }

Bytes ByteLines::text() const {
    Bytes out;
    out.reserve(text_size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i) out += kCrLf;
        out += row(static_cast<RowIndex>(i));
    }
    return out;
}

Bytes ByteLines::text_at_breaks() const {
    Bytes out;
    out.reserve(text_size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i && !m_rows[i - 1].soft) out += kCrLf;
        out += row(static_cast<RowIndex>(i));
    }
    return out;
}

void ByteLines::copy_rows_of(const ByteLines& other) {
    // The assignment below copies other's counter as well, so this list's own count is saved and
    // then advanced; otherwise a caller comparing counts could miss the change.
    const std::uint64_t changes = m_changes;
    if (this != &other) *this = other;
    m_changes = changes + 1;
    if (ends_with_break()) return;
    m_rows.back().soft = false;  // the last row's break is CR LF
    m_arena += kCrLf;
    m_rows.push_back(Span{m_arena.size(), 0});
}

Bytes ByteLines::take_text_at_breaks() {
    bool in_place = m_rows.front().offset == 0;
    // Looks for a layout that already reads as the result: a row starts right after a soft break,
    // or two bytes later with CR LF between. "abcd\r\n" with spans (0,2) soft, (2,2) and (6,0)
    // passes and is moved out; any gap or reordering means building a new string.
    for (std::size_t i = 1; in_place && i < m_rows.size(); ++i) {
        const Span& before = m_rows[i - 1];
        const std::size_t end = before.offset + before.length;
        in_place = before.soft ? m_rows[i].offset == end
                               : m_rows[i].offset == end + 2 && BytesView(m_arena).substr(end, 2) == kCrLf;
    }
    in_place = in_place && m_rows.back().offset + m_rows.back().length == m_arena.size();
    Bytes out = in_place ? std::move(m_arena) : text_at_breaks();
    clear();
    return out;
}

void ByteLines::write_to(RowOutput& out) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i) out.end_row(m_rows[i - 1].soft);
        out.append(row(static_cast<RowIndex>(i)));
    }
}

// s is copied before take_text replaces the arena, so it may view this list's own bytes.
void ByteLines::set_text(BytesView s) { take_text(Bytes(cut_at_zero(s))); }

void ByteLines::take_rows(Bytes&& s, const SoftBreaks& soft) {
    // In s even the soft breaks are written as CR LF, so the split finds every row first and the
    // flags are set afterwards. An index on the last row is ignored, since no break follows it.
    take_text(std::move(s));
    for (const RowIndex i : soft)
        if (i >= 0 && i + 1 < rows()) m_rows[static_cast<std::size_t>(i)].soft = true;
}

void ByteLines::take_text(Bytes&& s) {
    m_arena = std::move(s);
    if (const auto z = m_arena.find('\0'); z != Bytes::npos) m_arena.resize(z);
    m_rows.clear();
    m_live = 0;
    append_split(m_rows, m_arena);
    ++m_changes;
}

ByteLines ByteLines::from_raw_text(Bytes&& raw) {
    ByteLines lines;
    lines.m_arena = std::move(raw);
    // Cut before t is taken and any span is made, so no span reaches past the zero byte.
    if (const auto z = find_zero_byte(lines.m_arena)) lines.m_arena.resize(*z);
    lines.m_rows.clear();
    lines.m_rows.reserve(lines.m_arena.size() / 32 + 1);  // rows of prose, without regrowing
    const BytesView t = lines.m_arena;
    std::size_t start = 0;
    while (true) {
        const RawBreak br = next_raw_break(t, start);
        // Only the span skips the break, whatever its length. If one byte separates "a" and "b",
        // the spans are (0,1) and (2,1), and text() still joins them with CR LF.
        lines.m_rows.push_back(Span{start, br.at - start});
        lines.m_live += br.at - start;
        if (br.length == 0) break;
        start = br.at + br.length;
    }
    ++lines.m_changes;
    return lines;
}

std::optional<BytesView> ByteLines::text_view() const {
    if (m_rows.front().offset != 0 || text_size() != m_arena.size()) return std::nullopt;
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        const std::size_t end = m_rows[i - 1].offset + m_rows[i - 1].length;
        // Positions alone do not prove the layout. from_rows of "a" and "b", then put(1, "c") and
        // put(1, "d"), leaves "abcd" with spans (0,1) and (3,1): size and offsets fit, but the
        // bytes between are "bc".
        if (m_rows[i].offset != end + 2 || m_arena[end] != '\r' || m_arena[end + 1] != '\n')
            return std::nullopt;
    }
    return BytesView(m_arena);
}

const ByteLines& byte_lines_of(const LineList& list, ByteLines& keep) {
    // The result refers either to list itself, with keep untouched, or to keep, so both must
    // outlive its use.
    if (const auto* lines = dynamic_cast<const ByteLines*>(&list)) return *lines;
    SoftBreaks soft;
    const RowIndex n = list.count();
    for (RowIndex i = 0; i < n; ++i)
        if (list.soft_break(i)) soft.push_back(i);
    keep.take_rows(list.text(), soft);
    return keep;
}

void ByteLines::clear() {
    m_arena.clear();
    // One empty row, not none: that is how an empty text is represented.
    m_rows.assign(1, Span{0, 0});
    m_live = 0;
    ++m_changes;
}

// Splits bytes already at the end of the arena into spans; joined views the arena.
void ByteLines::append_split(std::vector<Span>& out, BytesView joined) {
    // Spans hold offsets from the start of the arena, so they survive its reallocation. joined
    // must therefore view the arena, never a separate string. An empty joined still yields one
    // empty span.
    const std::size_t base = static_cast<std::size_t>(joined.data() - m_arena.data());
    std::size_t start = 0;
    while (true) {
        const std::size_t br = find_crlf(joined, start);
        const std::size_t end = br == BytesView::npos ? joined.size() : br;
        out.push_back(Span{base + start, end - start});
        m_live += end - start;
        if (br == BytesView::npos) break;
        start = br + 2;
    }
}

void ByteLines::replace_rows(RowIndex first, RowIndex last, BytesView joined) {
    Bytes owned;
    // Appending may move the arena and leave joined dangling, so bytes of our own are copied out
    // first.
    if (points_into(m_arena, joined)) {
        owned.assign(joined);
        joined = owned;
    }
    // The old lengths leave m_live before the new ones are added. At least one row must be
    // replaced, as the break kind is read from row last - 1.
    for (RowIndex i = first; i < last; ++i) m_live -= m_rows[static_cast<std::size_t>(i)].length;
    // The last new row ends where the last replaced one did, with its break.
    const bool tail_soft = m_rows[static_cast<std::size_t>(last - 1)].soft;
    const std::size_t base = m_arena.size();
    m_arena += joined;
    if (last - first == 1 && joined.find(kCrLf) == BytesView::npos) {
        m_rows[static_cast<std::size_t>(first)] = Span{base, joined.size(), tail_soft};
        m_live += joined.size();
        ++m_changes;
        maybe_compact();
        return;
    }
    std::vector<Span> fresh;
    append_split(fresh, BytesView(m_arena).substr(base));
    fresh.back().soft = tail_soft;
    // Rows replaced one for one (the usual put) take no shift of the row table.
    const auto old_count = static_cast<std::size_t>(last - first);
    // Putting "x\r\ny" over one row gives two fresh spans: the first overwrites the old span and
    // the second is inserted, so the rows below shift just once.
    const std::size_t common = std::min(old_count, fresh.size());
    std::copy(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(common), m_rows.begin() + first);
    if (fresh.size() > old_count)
        m_rows.insert(m_rows.begin() + first + static_cast<std::ptrdiff_t>(common),
                      fresh.begin() + static_cast<std::ptrdiff_t>(common), fresh.end());
    else if (fresh.size() < old_count)
        m_rows.erase(m_rows.begin() + first + static_cast<std::ptrdiff_t>(common), m_rows.begin() + last);
    ++m_changes;
    maybe_compact();
}

void ByteLines::put(RowIndex i, BytesView s) {
    if (!has_row(i)) return;
    replace_rows(i, i + 1, cut_at_zero(s));
}

void ByteLines::insert(RowIndex i, BytesView s) {
    if (i < 0) return;
    const BytesView kept = cut_at_zero(s);
    const bool cut = kept.size() != s.size();
    // A cut s is kept off this path because it has lost its CR LF and must not become a row of its
    // own.
    if (i == rows() - 1 && m_rows.back().length == 0 && !cut) {
        append_before_final_row(kept);
        return;
    }
    if (has_row(i)) {
        if (!cut) {
            // s CR LF before row i: row i keeps its bytes; s adds rows of its own.
            Bytes joined(kept);
            joined += kCrLf;
            joined += row(i);
            replace_rows(i, i + 1, joined);
        } else {
            // The zero byte took the CR LF with it: kept runs into row i.
            if (kept.empty()) return;
            Bytes joined(kept);
            // Inserting "x", a zero byte and "y" before row "a" changes that row to "xa" and adds
            // no row.
            joined += row(i);
            replace_rows(i, i + 1, joined);
        }
        return;
    }
    // One past a last row that has no break: the CR LF goes before s, so inserting "b" at 1 into
    // "a" gives "a\r\nb" without a final break. If the last row is empty, nothing happens.
    if (i == rows() && row(i - 1).size() != 0) {
        Bytes joined(row(i - 1));
        joined += kCrLf;
        joined += kept;
        replace_rows(i - 1, i, joined);
    }
}

// The common add: s CR LF goes in before the uncounted final empty row, without copies.
void ByteLines::append_before_final_row(BytesView s) {
    Bytes owned;
    if (points_into(m_arena, s)) {
        owned.assign(s);
        s = owned;
    }
    const std::size_t base = m_arena.size();
    m_arena += s;
    // The row taken off is empty, so m_live needs no correction. s may hold CR LF and become
    // several rows; a new empty row then closes the text again.
    m_rows.pop_back();
    append_split(m_rows, BytesView(m_arena).substr(base));
    m_rows.push_back(Span{m_arena.size(), 0});
    ++m_changes;
}

void ByteLines::remove(RowIndex i) {
    if (!has_row(i)) return;
    if (i + 1 < rows()) {
        m_live -= m_rows[static_cast<std::size_t>(i)].length;
        m_rows.erase(m_rows.begin() + i);
        ++m_changes;
        maybe_compact();
    } else {
        // The last row has no break of its own to take along, so it is only emptied: removing row
        // 1 of "a\r\nb" leaves "a\r\n". This also keeps a lone row in the table.
        replace_rows(i, i + 1, BytesView());
    }
}

void ByteLines::maybe_compact() {
    // CR LF bytes in the arena count as garbage too, since m_live covers row bytes only: 40000
    // empty rows read from a text hold 80000 such bytes and are packed at the first replacement or
    // removal.
    const std::size_t garbage = m_arena.size() - m_live;
    if (garbage <= m_live + kCompactSlack) return;
    Bytes packed;
    packed.reserve(m_live);
    for (Span& s : m_rows) {
        const std::size_t at = packed.size();
        packed.append(m_arena, s.offset, s.length);
        // The offset changes only after the bytes were copied from the old arena, which must stay
        // whole until the loop ends. Afterwards the rows lie in order with no breaks between them.
        s.offset = at;
    }
    m_arena = std::move(packed);
}

}  // namespace kelpo
