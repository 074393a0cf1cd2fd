#pragma once

#include <utility>

#include "text/line_list.h"

namespace kelpo {

// Builds a list's new text in one buffer, row by row, each row with the kind of break that
// ends it: the text a list would hold after clear and an add of every row, plus which of its
// breaks are soft. Rows hold no CR LF and no zero byte.
class RowWriter {
public:
    explicit RowWriter(std::size_t expected_bytes = 0) { m_text.reserve(expected_bytes); }

    // The text so far, for a caller that builds the current row in place.
    Bytes& text() { return m_text; }
    // Ends the current row with a break (CR LF in the text; noted when soft).
    void end_row(bool soft = false) {
        if (soft) m_soft.push_back(m_rows);
        ++m_rows;
        m_text += kCrLf;
    }
    // The row and a break.
    void add(BytesView row, bool soft = false) {
        m_text += row;
        end_row(soft);
    }
    // Row i of list, ended by the break it has there.
    void add_row_of(const LineList& list, RowIndex i) {
        list.append_row(i, m_text);
        end_row(list.soft_break(i));
    }
    // list holds the rows written; a row not ended by end_row is the last, without a break.
    void into(LineList& list) && { list.take_rows(std::move(m_text), m_soft); }

private:
    Bytes m_text;
    RowIndex m_rows = 0;
    SoftBreaks m_soft;
};

}  // namespace kelpo
