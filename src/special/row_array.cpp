#include "special/row_array.h"

#include <utility>

#include "text/byte_lines.h"

namespace kelpo {

RowIndex RowArray::count() const { return ends_with_break() ? rows() - 1 : rows(); }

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
    m_rows[static_cast<std::size_t>(i)].assign(kept);
}

void RowArray::insert(RowIndex i, BytesView s) {
    ByteLines lines(text());
    lines.insert(i, s);
    set_text(lines.text());
}

void RowArray::remove(RowIndex i) {
    ByteLines lines(text());
    lines.remove(i);
    set_text(lines.text());
}

void RowArray::clear() { m_rows.assign(1, Bytes()); }

Bytes RowArray::text() const {
    std::size_t size = 2 * (m_rows.size() - 1);
    for (const Bytes& r : m_rows) size += r.size();
    Bytes out;
    out.reserve(size);
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i) out += kCrLf;
        out += m_rows[i];
    }
    return out;
}

void RowArray::set_text(BytesView s) {
    const BytesView text = cut_at_zero(s);
    std::vector<Bytes> rows;
    std::size_t start = 0;
    while (true) {
        const std::size_t br = text.find(kCrLf, start);
        const std::size_t end = br == BytesView::npos ? text.size() : br;
        rows.emplace_back(text.substr(start, end - start));
        if (br == BytesView::npos) break;
        start = br + 2;
    }
    m_rows = std::move(rows);
}

void RowArray::assign(std::vector<Bytes> counted, bool final_break) {
    m_rows = std::move(counted);
    if (final_break || m_rows.empty()) m_rows.emplace_back();
}

}  // namespace kelpo
