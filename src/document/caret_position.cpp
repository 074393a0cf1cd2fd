#include "document/caret_position.h"

#include <algorithm>

#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

// Bytes read at once; the reach past them lets a four-byte form at a chunk's end be seen.
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kReach = 3;

}  // namespace

LineColumn CaretPosition::at(const Document& doc, std::size_t offset) {
    const std::size_t row = doc.row_of(offset);
    const std::size_t row_start = doc.row_start(row);
    if (row_start != m_row_start) {
        m_row_start = row_start;
        m_marks.assign(1, {row_start, 0});
    }
    // The last mark at or before offset.
    auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), std::make_pair(offset, ~std::size_t{0}));
    --mark;
    const bool from_last = mark + 1 == m_marks.end();
    std::size_t pos = mark->first, column = mark->second;
    m_last_count = offset - pos;
    while (pos < offset) {
        const std::size_t limit = std::min(offset, pos + kChunk);
        const Bytes chunk = doc.read({pos, std::min(doc.size(), limit + kReach)});
        std::size_t i = 0;
        while (pos + i < limit) {
            i += gb18030_char_length(chunk, i);
            ++column;
            if (from_last && pos + i < offset && pos + i >= m_marks.back().first + m_mark_gap)
                m_marks.emplace_back(pos + i, column);
        }
        pos += i;
    }
    return {row + 1, column + 1};
}

void CaretPosition::changed(std::size_t start) {
    if (m_row_start == kNoRow) return;
    if (start < m_row_start + kReach) {
        m_row_start = kNoRow;
        m_marks.clear();
        return;
    }
    // A mark's boundary depends on the bytes before it and, through a four-byte form that
    // ends there, on the next few.
    while (m_marks.size() > 1 && m_marks.back().first + kReach > start) m_marks.pop_back();
}

}  // namespace kelpo
