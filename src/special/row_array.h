#pragma once

#include <vector>

#include "text/line_list.h"

namespace kelpo {

// A LineList over a vector of rows: the private working copy of a whole-text command.
// get and put cost only the bytes of the row, whatever the number of rows, so a command can
// rewrite every row of a large text in linear time. insert and remove go through the whole
// text (O(text)) and are not meant for loops; commands that add or drop rows build a fresh
// vector instead. Invariant: at least one row; no row holds CR LF or a zero byte; a last
// row "" is the uncounted final empty row.
class RowArray final : public LineList {
public:
    RowArray() = default;
    explicit RowArray(BytesView text) { set_text(text); }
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
    BytesView row(RowIndex i) const { return m_rows[static_cast<std::size_t>(i)]; }
    // All rows, the uncounted final empty one included: always at least 1.
    RowIndex rows() const { return static_cast<RowIndex>(m_rows.size()); }
    // Whether the text ends with CR LF (or is empty): the last row is the uncounted one.
    bool ends_with_break() const { return m_rows.back().empty(); }
    // Takes counted rows and whether a final break follows them; rows must hold neither
    // CR LF nor a zero byte. Without a final break an empty last row reads as one.
    void assign(std::vector<Bytes> counted, bool final_break);

private:
    bool has_row(RowIndex i) const { return i >= 0 && i < rows(); }

    std::vector<Bytes> m_rows{Bytes()};
};

}  // namespace kelpo
