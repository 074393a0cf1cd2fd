#pragma once
// Where the caret stands as a status bar says it: the hard line and the character in it.

#include <cstddef>
#include <utility>
#include <vector>

#include "document/document.h"

namespace kelpo {

// Both count from 1. column counts characters as the document has them: a two-byte or
// four-byte character and a byte that is no character are one each.
struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 1;
    friend bool operator==(const LineColumn&, const LineColumn&) = default;
};

// Counts the characters of a row forward from its start, as the document reads them, and
// keeps a mark every kMarkGap bytes of the row it last counted in, so the next count in that
// row (a caret that moves or types) starts at the last mark before it.
class CaretPosition {
public:
    static constexpr std::size_t kMarkGap = 16 * 1024;
    explicit CaretPosition(std::size_t mark_gap = kMarkGap) : m_mark_gap(mark_gap) {}

    // The line and column of offset (0..doc.size(), a character boundary).
    LineColumn at(const Document& doc, std::size_t offset);
    // The bytes from start on are no longer those counted: the marks they decide go.
    void changed(std::size_t start);
    // Bytes the last call of at() counted through.
    std::size_t last_count() const { return m_last_count; }

private:
    static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
    std::size_t m_mark_gap;
    std::size_t m_row_start = kNoRow;
    // (offset, characters from the row's start before it), ascending; the first is the start.
    std::vector<std::pair<std::size_t, std::size_t>> m_marks;
    std::size_t m_last_count = 0;
};

}  // namespace kelpo
