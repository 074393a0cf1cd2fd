#pragma once
// The reshape commands that work a row at a time, over rows as they come: each writes the
// bytes its whole-text form writes, in constant memory. Rows is any source with
//   bool next(BytesView& row, bool& broken)  // the next row of a normalised text, and whether
//                                            // a CR LF ended it; after a final break, an
//                                            // empty row that did not
//   bool again()                             // back to the first row; false if it cannot
// and Out anything with write(BytesView).

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "reshape/mirror.h"
#include "text/bytes/bytes.h"
#include "text/bytes/line_breaks.h"
#include "text/bytes/line_routines.h"

namespace kelpo::row_passes {

// Whether the text counts a row: all but the empty one after a final break.
inline bool counted(BytesView row, bool broken) { return broken || !row.empty(); }

inline bool is_blank_row(BytesView row) { return row.find_first_not_of(" \r\t") == BytesView::npos; }

// Tells out, if it asks (out.expect(n)), that about n bytes are coming.
template <class Out>
void expect(Out& out, std::size_t n) {
    if constexpr (requires { out.expect(n); }) out.expect(n);
}

// Every counted row through f(row, out), each followed by the break it had.
template <class Rows, class Out, class F>
void map_rows(Rows& rows, Out& out, F f) {
    BytesView row;
    bool broken;
    while (rows.next(row, broken)) {
        if (counted(row, broken)) f(row, out);
        if (broken) out.write(kCrLf);
    }
}

template <class Rows, class Out>
void remove_spaces(Rows& rows, Out& out) {
    map_rows(rows, out, [](BytesView row, Out& to) {
        for (std::size_t at = 0; at < row.size();) {
            const std::size_t blank = find_either(row, at, ' ', '\t');
            if (blank > at) to.write(row.substr(at, blank - at));
            at = blank + 1;
        }
    });
}

template <class Rows, class Out>
void add_columns(Rows& rows, Out& out) {
    Bytes cells, spaced;
    map_rows(rows, out, [&](BytesView row, Out& to) {
        cells.clear();
        append_pad_wide(cells, row);
        spaced.resize(2 * cells.size());
        char* w = spaced.data();
        for (std::size_t p = 0; p < cells.size(); p += 2, w += 4) {
            w[0] = cells[p];
            w[1] = cells[p + 1];
            w[2] = ' ';
            w[3] = ' ';
        }
        to.write(spaced);
    });
}

// Kept rows each keep their break; a removed last row leaves the break before it.
template <class Rows, class Out>
void remove_lines(Rows& rows, Out& out) {
    BytesView row;
    bool broken, kept_any = false, last_blank = false, ends_with_break = false;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) {
            ends_with_break = true;
            continue;
        }
        last_blank = is_blank_row(row);
        if (last_blank) continue;
        if (kept_any) out.write(kCrLf);
        out.write(row);
        kept_any = true;
    }
    if (kept_any && (ends_with_break || last_blank)) out.write(kCrLf);
}

template <class Rows, class Out>
void add_lines(Rows& rows, Out& out) {
    BytesView row;
    bool broken, any = false, ends_with_break = false;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) {
            ends_with_break = true;
            continue;
        }
        if (any) out.write("\r\n\r\n");
        out.write(row);
        any = true;
    }
    if (any && ends_with_break) out.write(kCrLf);
}

// Every row aligned to the widest, found in a first pass. Throws std::runtime_error when the
// rows cannot be read a second time.
template <class Rows, class Out>
void mirror(Rows& rows, Out& out) {
    std::size_t widest = 1, full = 0, blank = 0;
    BytesView row;
    bool broken;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) continue;
        widest = std::max(widest, normalised_length(row));
        ++(is_blank_row(row) ? blank : full);
    }
    if (!rows.again()) throw std::runtime_error("the input cannot be read a second time");
    const std::size_t columns = mirror_columns(widest);
    expect(out, full * (2 * columns + 2) + blank * 3);  // no mirrored row is wider than the widest
    Bytes normal, mirrored;
    map_rows(rows, out, [&](BytesView r, Out& to) {
        mirrored.clear();
        append_mirrored_row(mirrored, r, columns, normal);
        to.write(mirrored);
    });
}

}  // namespace kelpo::row_passes
