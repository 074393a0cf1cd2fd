/*
 * Keeps a text as spans into one arena string, so that rewriting a row touches only that row's
 * bytes. Setting a text cuts it at its first zero byte and splits it at CR LF; put then edits the
 * arena directly and keeps m_live in step, which decides when dead bytes are packed away. A put
 * that brings in CR LF, and insert and remove, rebuild everything through a temporary ByteLines
 * instead.
 */
#include "special/row_array.h"

#include <cstring>
#include <utility>

#include "text/byte_lines.h"

namespace kelpo {

namespace {

// Dead bytes tolerated beyond the live ones, so a small text is not repacked again and again: with
// 100000 live bytes, packing waits until more than 165536 are dead.
constexpr std::size_t kCompactSlack = std::size_t{1} << 16;

bool points_into(const Bytes& arena, BytesView s) {
    return !s.empty() && s.data() >= arena.data() && s.data() < arena.data() + arena.size();
}

}  // namespace

RowIndex RowArray::count() const { return ends_with_break() ? rows() - 1 : rows(); }

BytesView RowArray::row(RowIndex i) const {
    const Span& s = m_rows[static_cast<std::size_t>(i)];
    return BytesView(m_arena).substr(s.offset, s.length);
}

Bytes RowArray::get(RowIndex i) const { return has_row(i) ? Bytes(row(i)) : Bytes(); }

void RowArray::put(RowIndex i, BytesView s) {
    if (!has_row(i)) return;
    const BytesView kept = cut_at_zero(s);
    if (kept.find(kCrLf) != BytesView::npos) {
        // New rows appear: rare, so the edit-control rules of ByteLines decide.
        ByteLines lines(text());
        lines.put(i, s);
        set_text(lines.text());
        return;
    }
    Span& span = m_rows[static_cast<std::size_t>(i)];
    // Subtracting first cannot wrap below zero, because m_live already includes this span.
    m_live = m_live - span.length + kept.size();
    if (kept.size() <= span.length) {
        if (!kept.empty())  // kept may overlap the span
            std::memmove(m_arena.data() + span.offset, kept.data(), kept.size());
    } else if (points_into(m_arena, kept)) {
        const Bytes copy(kept);  // the arena may move as it grows
        span.offset = m_arena.size();
        m_arena += copy;
    } else {
        span.offset = m_arena.size();
        m_arena += kept;
    }
    span.length = kept.size();
    compact_if_sparse();
}

void RowArray::insert(RowIndex i, BytesView s) {
    // s may view this array's own arena: lines works on a separate string, and the arena is
    // replaced only after s has been used.
    ByteLines lines(text());
    lines.insert(i, s);
    set_text(lines.text());
}

void RowArray::remove(RowIndex i) {
    ByteLines lines(text());
    lines.remove(i);
    set_text(lines.text());
}

void RowArray::clear() { set_text(BytesView()); }

Bytes RowArray::text() const {
    Bytes out;
    out.reserve(text_size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i) out += kCrLf;
        out += row(static_cast<RowIndex>(i));
    }
    return out;
}

RowArray::RowArray(Bytes text) : m_arena(std::move(text)) {
    m_arena.resize(cut_at_zero(m_arena).size());
    split_arena();
}

void RowArray::set_text(BytesView s) {
    m_arena.assign(cut_at_zero(s));
    split_arena();
}

void RowArray::split_arena() {
    m_live = 0;
    m_rows.clear();
    const BytesView text(m_arena);
    std::size_t start = 0;
    while (true) {
        const std::size_t br = text.find(kCrLf, start);
        const std::size_t end = br == BytesView::npos ? text.size() : br;
        // "a\r\nb\r\n" gives the spans (0,1), (3,1) and (6,0) with m_live 2; the breaks stay in
        // the arena but count as dead bytes.
        m_rows.push_back(Span{start, end - start});
        m_live += end - start;
        if (br == BytesView::npos) break;
        start = br + 2;
    }
}

void RowArray::compact_if_sparse() {
    if (m_arena.size() - m_live <= m_live + kCompactSlack) return;
    Bytes packed;
    packed.reserve(m_live);
    for (Span& s : m_rows) {
        const std::size_t at = packed.size();
        packed.append(m_arena, s.offset, s.length);
        s.offset = at;
    }
    m_arena = std::move(packed);
}

}  // namespace kelpo
