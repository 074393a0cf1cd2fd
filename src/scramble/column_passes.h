#pragma once
// Scrambling by columns a row at a time, over rows as they come (Rows and Out as in
// reshape/row_passes.h): the bytes the whole-text commands write, in constant memory.

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "reshape/row_passes.h"
#include "scramble/line_scramble.h"
#include "scramble/pick_order.h"
#include "text/bytes/bytes.h"
#include "text/bytes/line_routines.h"
#include "text/bytes/round.h"

namespace kelpo::row_passes {

// Every counted row scrambled by its cells, ended by a break.
template <class Rows, class Out>
void scramble_columns(Rows& rows, std::int32_t password, bool marker, Out& out) {
    ColumnPickOrders orders(password);
    Bytes cells;
    BytesView row;
    bool broken;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) continue;
        cells.clear();
        append_pad_wide(cells, row);
        // A zero marker ends its row, as it does in the editor.
        out.write(cut_at_zero(break_line(cells, orders, marker)));
        out.write(kCrLf);
    }
}

// The unscramble dialog's check box for these rows: on when more than half carry a marker.
// Leaves the rows read to the end.
template <class Rows>
bool marker_preset(Rows& rows) {
    std::int64_t n = 0, marked = 0;
    BytesView row;
    bool broken;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) continue;
        ++n;
        marked += has_mark(row);
    }
    return marked > round_half_even(n, 2);
}

// Undoes scramble_columns; without marker, the check box as the dialog presets it, from a
// first pass. unmarked(number) is told each row (from 1) that should have had a marker and had
// none. Throws std::runtime_error when the rows cannot be read a second time.
template <class Rows, class Out, class Unmarked>
void unscramble_columns(Rows& rows, std::int32_t password, std::optional<bool> marker, Out& out,
                        Unmarked unmarked) {
    if (!marker) {
        marker = marker_preset(rows);
        if (!rows.again()) throw std::runtime_error("the input cannot be read a second time");
    }
    ColumnPickOrders orders(password);
    std::int64_t number = 0;
    BytesView row;
    bool broken;
    while (rows.next(row, broken)) {
        if (!counted(row, broken)) continue;
        ++number;
        const UnbrokenLine line = unbreak_line(row, orders, *marker);
        if (line.mark_missing) unmarked(number);
        out.write(line.row);
        out.write(kCrLf);
    }
}

}  // namespace kelpo::row_passes
