/*
 * Scrambles and unscrambles whole texts, by moving cells within each row or by moving whole rows.
 * The _rows functions do the transformation and write to a RowOutput. The _text functions wrap
 * them: they refuse or check first, then back up the editor, collect the result in a RowWriter,
 * move it into pop_memo and copy that back to the editor. That order matters, since a refused or
 * throwing command must leave all three lists as they were.
 */
#include "scramble/scramble_commands.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "scramble/line_scramble.h"
#include "scramble/pick_order.h"
#include "text/bytes/line_routines.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/round.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

namespace {

// Starts a command that goes ahead: the backup of the editor's rows and an empty scratch.
void begin(const LineList& editor, LineList& txt_memo, LineList& pop_memo) {
    backup_txt(editor, txt_memo);
    pop_memo.clear();
}

std::size_t text_size_of(const LineList& editor) { return editor.text_size() + 2; }

}  // namespace

// Widened before the subtraction, so no int width can overflow. Width 32 gives 24 / 16 = 1.5,
// rounded to 2; width 48 gives 2.5, also 2.
std::int64_t scramble_width_limit(int editor_width) {
    return round_half_even(std::int64_t{editor_width} - 8, 16);
}

bool marker_preset(const LineList& editor) {
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);
    const RowIndex n = rows.count();
    RowIndex marked = 0;
    for (RowIndex i = 0; i < n; ++i)
        if (has_mark(rows.row(i))) ++marked;
    // With 5 rows the bound is Round(2.5) = 2, so 3 marked rows are needed; with 3 rows it is 2 as
    // well, so all 3 are. An empty editor gives 0 > 0, false.
    return marked > round_half_even(n, 2);
}

std::size_t column_scrambled_size(const ByteLines& rows, bool marker) {
    std::size_t size = 0;
    for (RowIndex i = 0; i < rows.count(); ++i) {
        const std::size_t cells = pad_wide_length(rows.row(i));
        // With the marker on, a padded length of 10 counts 10 + 1 + 2 = 13 bytes, and one of 256
        // counts 258.
        size += cells + (marker && cells % 256 != 0 ? 1 : 0) + 2;
    }
    return size;
}

ScrambleResult scramble_rows(ScrambleMode mode, const ByteLines& rows, std::int32_t password, bool marker,
                             int editor_width, RowOutput& out) {
    ScrambleResult result;
    const RowIndex n = rows.count();
    // Column mode with no rows still goes ahead: it writes nothing but reports replaced.
    if (password < 1 || (mode == ScrambleMode::rows && n == 0)) return result;
    if (mode == ScrambleMode::columns) {
        const std::int64_t limit = scramble_width_limit(editor_width);
        ColumnPickOrders orders(password);
        Bytes cells;
        for (RowIndex i = 0; i < n; ++i) {
            cells.clear();
            append_pad_wide(cells, rows.row(i));
            const Bytes scrambled = break_line(cells, orders, marker);
            // Measured before the cut below. The size is cast to signed because a very small
            // editor width makes the limit negative.
            if (static_cast<std::int64_t>(scrambled.size()) > limit) result.word_wrap_off = true;
            // Cut here rather than in add: a zero byte handed to add would take the row's
            // break with it, and a following empty row would vanish.
            out.add(cut_at_zero(scrambled));
        }
    } else {
        // Each row takes its soft-break flag along to its new place.
        for (const std::uint32_t row : row_pick_order(static_cast<std::size_t>(n), password))
            out.add(rows.row(row), rows.soft_break(row));
    }
    result.replaced = true;
    return result;
}

ScrambleResult unscramble_rows(ScrambleMode mode, const ByteLines& rows, std::int32_t password, bool marker,
                               RowOutput& out) {
    ScrambleResult result;
    const RowIndex n = rows.count();
    if (password < 1 || (mode == ScrambleMode::rows && n == 0)) return result;
    if (mode == ScrambleMode::columns) {
        ColumnPickOrders orders(password);
        for (RowIndex i = 0; i < n; ++i) {
            UnbrokenLine line = unbreak_line(rows.row(i), orders, marker);
            // Only recorded: the row is written out in either case, so the row count never
            // changes.
            if (line.mark_missing) result.unmarked_rows.push_back(i + 1);
            out.add(line.row);
        }
    } else {
        // Row j stood at place order[j]; so place k takes the row j with order[j] = k.
        const PickOrder order = row_pick_order(static_cast<std::size_t>(n), password);
        // For 4 rows and password 2 the order is 1 3 0 2, so A B C D was stored as B D A C. The
        // inverse is 2 0 3 1, which reads A B C D back.
        std::vector<std::uint32_t> inverse(order.size());
        for (std::size_t j = 0; j < order.size(); ++j) inverse[order[j]] = static_cast<std::uint32_t>(j);
        for (const std::uint32_t row : inverse) out.add(rows.row(row), rows.soft_break(row));
    }
    result.replaced = true;
    return result;
}

ScrambleResult scramble_text(ScrambleMode mode, LineList& editor, LineList& txt_memo, LineList& pop_memo,
                             std::int32_t password, bool marker, int editor_width, std::size_t capacity) {
    const RowIndex n = editor.count();
    // The same test as in scramble_rows, made here too because begin would already have
    // overwritten txt_memo and cleared pop_memo.
    if (password < 1 || (mode == ScrambleMode::rows && n == 0)) return {};
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);
    if (mode == ScrambleMode::columns) check_capacity(column_scrambled_size(rows, marker), capacity);
    begin(editor, txt_memo, pop_memo);
    RowWriter out(text_size_of(editor) * (mode == ScrambleMode::columns ? 2 : 1));
    ScrambleResult result = scramble_rows(mode, rows, password, marker, editor_width, out);
    std::move(out).into(pop_memo);
    // rows may still refer to the editor's own rows, so the editor is replaced only after out has
    // received the last one.
    source_memo_copyback(editor, pop_memo);
    return result;
}

ScrambleResult unscramble_text(ScrambleMode mode, LineList& editor, LineList& txt_memo, LineList& pop_memo,
                               std::int32_t password, bool marker) {
    const RowIndex n = editor.count();
    // Refused before begin, as in scramble_text, to leave the backup from an earlier command in
    // place.
    if (password < 1 || (mode == ScrambleMode::rows && n == 0)) return {};
    begin(editor, txt_memo, pop_memo);
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);
    RowWriter out(text_size_of(editor));
    ScrambleResult result = unscramble_rows(mode, rows, password, marker, out);
    std::move(out).into(pop_memo);
    source_memo_copyback(editor, pop_memo);
    return result;
}

}  // namespace kelpo
