#pragma once
// Column-order scrambling of one row. The row's cells (bytes 2k-1 and 2k, 1-based) are taken
// out in the column pick order; a marker byte may follow, holding the scrambled length
// mod 256. Scrambled text is always of even length, so a marked row is always odd.

#include <cstdint>

#include "scramble/pick_order.h"
#include "text/bytes/bytes.h"

namespace kelpo {

// Whether row carries a marker: its length n is odd and its last byte is (n - 1) mod 256, or
// n is a multiple of 256 (0 included): such a scrambled text got the marker 0, which the line
// list drops, so the row is marked with no marker byte left. An unmarked scrambled row is
// always even and matches only at those lengths.
bool has_mark(BytesView row);

// The row's whole cells in column pick order for password p (an odd last byte is dropped),
// then, when marker is on, one byte of (2 * cells) mod 256. "" gives "" or "\0".
Bytes break_line(BytesView row, std::int32_t p, bool marker);

struct UnbrokenLine {
    Bytes row;
    bool mark_missing = false;  // the row carried no recognised marker
};

// Undoes break_line. A marked row loses its marker and is put back. An unmarked row comes back
// unchanged when marker is on, and is put back whole when it is off (an odd last byte is a
// half cell that moves as one byte); either way mark_missing is set.
UnbrokenLine unbreak_line(BytesView row, std::int32_t p, bool marker);

// The same with the orders of a command's password, kept across its rows.
Bytes break_line(BytesView row, ColumnPickOrders& orders, bool marker);
UnbrokenLine unbreak_line(BytesView row, ColumnPickOrders& orders, bool marker);

}  // namespace kelpo
