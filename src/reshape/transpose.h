#pragma once
// Transpose between horizontal reading (rows read left to right) and vertical reading
// (columns read top to bottom) over the grid of two-byte cells: output row k is cell k of
// every input row, first input row leftmost. Punctuation is swapped for its vertical or
// horizontal form on the way.

#include <cstdint>
#include <span>

#include "reshape/mark_table.h"
#include "reshape/reshape_result.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_list.h"

namespace kelpo {

enum class TurnMode {
    to_horizontal = 1,  // vertical presentation forms back to horizontal punctuation
    to_vertical = 2,    // horizontal punctuation to vertical presentation forms
};

// The table of a mode, in its order of lookup.
std::span<const MarkEntry> turn_marks_entries(TurnMode mode);

// The line with every cell (bytes 2k-1, 2k; a last odd byte alone) looked up in the table
// of mode; every replacement is two bytes, so length and cell alignment stay.
Bytes turn_marks(BytesView line, TurnMode mode);

// More rows than this are refused.
inline constexpr RowIndex kTurnMaxLines = 256;

// Round(W / 8 - 4): a transposed row longer than this turns word wrap off.
std::int64_t turn_wrap_limit(int editor_width);

// The transpose itself. pop_memo is cleared; more than kTurnMaxLines rows are refused
// (refused set) with the rows untouched. Otherwise the rows are normalised
// (pad_wide(expand_tabs)) in a private copy, so every row is read and none can re-wrap on
// the way; the editor is cleared and gets one row per cell column of the widest row, each
// converted, trimmed of trailing spaces, a blank one kept as one space. When word wrap is
// on and a row is longer than turn_wrap_limit, word_wrap_off is set.
// Linear in input plus output (the output holds every column of every row, up to 256x the
// input for one long row under empty ones). The output's size is worked out from the rows
// first: one of more than capacity bytes throws CapacityError before it is built, with the
// editor untouched.
ReshapeResult turn_the_txt(LineList& editor, LineList& pop_memo, bool to_horizontal, EditorView view,
                           std::size_t capacity = kMemoCapacity);

// 横读变竖读: txt_memo is refreshed, then the turn to vertical; marked turned_vertical.
ReshapeResult h2v_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo, EditorView view,
                      std::size_t capacity = kMemoCapacity);
// 竖读变横读: txt_memo is refreshed, then the turn to horizontal; marked turned_horizontal.
ReshapeResult v2h_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo, EditorView view,
                      std::size_t capacity = kMemoCapacity);

}  // namespace kelpo
