#pragma once

#include <utility>

#include "text/bytes/line_list.h"

namespace kelpo {

// Where a command writes the rows of its result, in order: the bytes of the current row, then
// the break that ends it. A row not ended by end_row is the last, without a break. Rows hold
// no CR LF and no zero byte.
class RowOutput {
public:
    virtual ~RowOutput() = default;
    // More bytes of the current row.
    virtual void append(BytesView bytes) = 0;
    // Room for n more bytes of the current row, which the caller fills before its next call.
    virtual char* extend(std::size_t n) = 0;
    // Ends the current row with a break: CR LF in the text; soft: a wrap point, where the
    // output keeps that kind.
    virtual void end_row(bool soft = false) = 0;
    // The row and a break.
    void add(BytesView row, bool soft = false) {
        append(row);
        end_row(soft);
    }
};

// Builds a list's new text in one buffer, row by row, each row with the kind of break that
// ends it: the text a list would hold after clear and an add of every row, plus which of its
// breaks are soft.
class RowWriter final : public RowOutput {
public:
    explicit RowWriter(std::size_t expected_bytes = 0) { m_text.reserve(expected_bytes); }

    // The text so far, for a caller that builds the current row in place.
    Bytes& text() { return m_text; }
    void append(BytesView bytes) override { m_text += bytes; }
    char* extend(std::size_t n) override {
        m_text.resize(m_text.size() + n);
        return m_text.data() + m_text.size() - n;
    }
    void end_row(bool soft = false) override {
        if (soft) m_soft.push_back(m_rows);
        ++m_rows;
        m_text += kCrLf;
    }
    // Row i of list, ended by the break it has there.
    void add_row_of(const LineList& list, RowIndex i) {
        list.append_row(i, m_text);
        end_row(list.soft_break(i));
    }
    // list holds the rows written.
    void into(LineList& list) && { list.take_rows(std::move(m_text), m_soft); }

private:
    Bytes m_text;
    RowIndex m_rows = 0;
    SoftBreaks m_soft;
};

}  // namespace kelpo
