#pragma once

#include <vector>

#include "text/line_list.h"

namespace kelpo {

// A LineList for the private working copy of a whole-text command: rows are spans of one
// arena, and put costs only the bytes of the row, however many rows there are (a row that
// gets no longer is rewritten in place, a longer one goes to the end of the arena), so a
// command rewrites every row of a large text in linear time. insert and remove go through
// the whole text (O(text)) and are not meant for loops. Invariant: at least one row; no
// row holds CR LF or a zero byte; a last row "" is the uncounted final empty row.
class RowArray final : public LineList {
public:
    RowArray() = default;
    // The rows of text up to its first zero byte; an rvalue is taken without a copy.
    explicit RowArray(Bytes text);
    // The rows of list, the final empty one included: O(text).
    static RowArray copy_of(const LineList& list) { return RowArray(list.text()); }

    RowIndex count() const override;
    Bytes get(RowIndex i) const override;
    void put(RowIndex i, BytesView s) override;
    void insert(RowIndex i, BytesView s) override;
    void remove(RowIndex i) override;
    void clear() override;
    Bytes text() const override;
    void set_text(BytesView s) override;

    // Row i (0..rows()-1) without copying; valid until the next change.
    BytesView row(RowIndex i) const;
    // All rows, the uncounted final empty one included: always at least 1.
    RowIndex rows() const { return static_cast<RowIndex>(m_rows.size()); }
    // Bytes of text() without building it.
    std::size_t text_size() const { return m_live + 2 * (m_rows.size() - 1); }
    // Whether the text ends with CR LF (or is empty): the last row is the uncounted one.
    bool ends_with_break() const { return m_rows.back().length == 0; }

private:
    struct Span {
        std::size_t offset;
        std::size_t length;
    };
    bool has_row(RowIndex i) const { return i >= 0 && i < rows(); }
    void split_arena();
    void compact_if_sparse();

    Bytes m_arena;
    std::vector<Span> m_rows{Span{0, 0}};
    std::size_t m_live = 0;  // bytes of m_arena that rows point at
};

}  // namespace kelpo
