#pragma once
// The rows of a text as an edit control exposes them. Only the pair CR LF breaks rows.
// A text that ends with CR LF, and the empty text, have a final empty row that count()
// leaves out. A zero byte ends any text handed to put, insert or add.

#include <cstddef>
#include <utility>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo {

using RowIndex = std::ptrdiff_t;
// Rows, in ascending order, whose break is soft.
using SoftBreaks = std::vector<RowIndex>;

class LineList {
public:
    virtual ~LineList() = default;

    // Rows, less one when the last row is empty: "" -> 0, "a" -> 1, "a\r\n" -> 1,
    // "a\r\nb" -> 2, "a\r\n\r\n" -> 2.
    virtual RowIndex count() const = 0;
    // Row i without its break, whole however long; "" past the last row.
    virtual Bytes get(RowIndex i) const = 0;
    // Replaces the bytes of row i (its break stays); nothing when row i does not exist.
    virtual void put(RowIndex i, BytesView s) = 0;
    // i < 0: nothing. Row i exists (the uncounted final empty row too): s CR LF goes in at
    // its start. Else row i-1 exists and is not empty: CR LF s goes in at its end. Else nothing.
    virtual void insert(RowIndex i, BytesView s) = 0;
    // insert(count(), s): keeps a final CR LF, or appends CR LF s to a last row without one.
    void add(BytesView s) { insert(count(), s); }
    // Removes row i and the break that ends it; the last row loses only its bytes.
    virtual void remove(RowIndex i) = 0;
    virtual void clear() = 0;
    // The whole text: CR LF between rows.
    virtual Bytes text() const = 0;
    // Replaces the whole text by s up to its first zero byte.
    virtual void set_text(BytesView s) = 0;
    // set_text for a text the list may keep instead of copying.
    virtual void take_text(Bytes&& s) { set_text(s); }
    // Bytes of text(); lists that know it answer without building the text.
    virtual std::size_t text_size() const { return text().size(); }
    // Appends row i (as get gives it) to out; lists that hold their rows do it without a copy.
    virtual void append_row(RowIndex i, Bytes& out) const { out += get(i); }

    // Whether the break that ends row i is soft: a wrap point of the editor, which holds no
    // bytes, so row i and the next are one line of the document. text() still shows it as
    // CR LF, as every command sees the rows. Lists without word wrap have none.
    virtual bool soft_break(RowIndex) const { return false; }
    // take_text, then the breaks that end the rows listed in soft become soft (a list that
    // has no soft breaks takes the text alone). The last row has no break to soften.
    virtual void take_rows(Bytes&& s, const SoftBreaks& soft) {
        (void)soft;
        take_text(std::move(s));
    }
};

}  // namespace kelpo
