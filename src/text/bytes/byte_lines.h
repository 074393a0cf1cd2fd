#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "text/bytes/line_list.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

// A LineList over one byte string: the rows are spans of an arena that holds the text, each
// with the kind of break that ends it.
// Reading a row is O(its length); put of one row and add are amortised O(length of the new
// bytes); insert and remove in the middle, and a put that splits a row, shift the row table,
// O(rows). The arena is compacted
// when replaced bytes outweigh live ones, so memory stays linear in the text.
class ByteLines final : public LineList {
public:
    ByteLines() = default;
    explicit ByteLines(BytesView text) { set_text(text); }
    // Rows as given, joined by CR LF; a last row "" means the text ends with CR LF.
    // Rows must not hold CR LF or a zero byte.
    static ByteLines from_rows(const std::vector<Bytes>& rows);
    // The rows of text up to its first zero byte, keeping text's buffer.
    static ByteLines from_text(Bytes&& text) {
        ByteLines lines;
        lines.take_text(std::move(text));
        return lines;
    }
    // The rows of normalize_line_breaks(raw) up to raw's first zero byte, as spans of raw's
    // own buffer: no byte is copied, whatever breaks raw has (a row of the normalised text is
    // one span of the bytes as read).
    static ByteLines from_raw_text(Bytes&& raw);

    RowIndex count() const override;
    Bytes get(RowIndex i) const override;
    void put(RowIndex i, BytesView s) override;
    void insert(RowIndex i, BytesView s) override;
    void remove(RowIndex i) override;
    void clear() override;
    Bytes text() const override;
    void set_text(BytesView s) override;
    void append_row(RowIndex i, Bytes& out) const override {
        if (has_row(i)) out += row(i);
    }
    // set_text without a copy: the list keeps s's buffer.
    void take_text(Bytes&& s) override;
    bool soft_break(RowIndex i) const override {
        return i >= 0 && i + 1 < rows() && m_rows[static_cast<std::size_t>(i)].soft;
    }
    void take_rows(Bytes&& s, const SoftBreaks& soft) override;
    // The document these rows stand for: every row followed by its own break, CR LF or,
    // for a soft one, nothing. Equals text() when no break is soft.
    Bytes text_at_breaks() const;
    // text_at_breaks(), handing over the arena without a copy when the rows lie in it just
    // so (rows just written by a RowWriter); the list is empty afterwards.
    Bytes take_text_at_breaks();

    // The rows of other, each ended by a break (a last row without one gains CR LF), soft
    // breaks kept: what clearing and adding every row of other gives, without splitting the
    // text into rows again. Counts as a change.
    void copy_rows_of(const ByteLines& other);

    // Every row to out with the kind of break that ends it: out receives text_at_breaks().
    void write_to(RowOutput& out) const;

    // The bytes the rows are spans of: every view row() gives lies inside it (rows in order,
    // when no change was made since the text was taken). Valid until the next change.
    BytesView buffer() const { return m_arena; }

    // Row i without copying; valid until the next change. i must be a row (0..rows()-1).
    BytesView row(RowIndex i) const;
    // All rows, the uncounted final empty one included: always at least 1.
    RowIndex rows() const { return static_cast<RowIndex>(m_rows.size()); }
    // Bytes of text() without building it.
    std::size_t text_size() const override;
    // text() without building it, when the rows lie in the arena just as text() gives them
    // (rows read from a text that needed no normalising, before any change); else empty.
    // Valid until the next change. O(rows).
    std::optional<BytesView> text_view() const;
    // Whether the text ends with CR LF (or is empty): the last row is the uncounted one.
    bool ends_with_break() const { return m_rows.back().length == 0; }
    // How many changing operations have acted on the list (the "nothing happens" cases
    // do not count). A command compares it before and after to know whether it changed
    // the text.
    std::uint64_t change_count() const { return m_changes; }

    friend bool operator==(const ByteLines& a, const ByteLines& b) { return a.text() == b.text(); }

private:
    // A row; soft: the break that ends it is a wrap point (put keeps it, as it keeps any
    // break; rows that insert, add or a split put create end in CR LF).
    struct Span {  // 16 bytes: a text of short rows keeps a small table
        std::size_t offset;
        std::size_t length : 63;
        bool soft : 1 = false;
    };
    bool has_row(RowIndex i) const { return i >= 0 && i < rows(); }
    // Rows [first, last) become the rows of joined, which holds no zero byte.
    void replace_rows(RowIndex first, RowIndex last, BytesView joined);
    void append_split(std::vector<Span>& out, BytesView joined);
    void append_before_final_row(BytesView s);
    void maybe_compact();

    Bytes m_arena;
    std::vector<Span> m_rows{Span{0, 0}};
    std::size_t m_live = 0;  // bytes of m_arena that rows point at
    std::uint64_t m_changes = 0;
};

// The rows of list with their kinds of break: list itself when it is a ByteLines, else a copy
// of its rows made in keep.
const ByteLines& byte_lines_of(const LineList& list, ByteLines& keep);

}  // namespace kelpo
