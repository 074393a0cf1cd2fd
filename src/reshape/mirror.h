#pragma once
// Mirror: every row reversed cell by cell, paired brackets and quotes swapped.

#include <span>

#include "reshape/mark_table.h"
#include "reshape/reshape_result.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_list.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

// The mirror table, in its order of lookup.
std::span<const MarkEntry> mirror_mark_entries();

// The mirror image of a cell; a cell listed nowhere (a one-byte cell too) comes back as is.
BytesView mirror_mark(BytesView cell);

// 左右置换: txt_memo is refreshed; every row is normalised (pad_wide(expand_tabs)), then
// rebuilt from its cells last to first through mirror_mark, right-aligned to the widest row
// (missing cells become leading spaces) and trimmed of trailing spaces; a row that was
// blank becomes one space unless every row is empty. Cells keep their byte order. Sets no
// panel. Linear in input plus output (the alignment spaces are part of the output). A
// result of more than capacity bytes throws CapacityError before it is built, with the
// editor untouched.
ReshapeResult mirror_txt_within(LineList& editor, LineList& txt_memo, std::size_t capacity);
// The mirrored rows of rows (hard breaks between them, as the text is rebuilt) written to out
// as they are made; false, writing nothing, when there is no row. The result's size is
// checked against capacity before anything is written.
bool mirror_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out);
// The cells mirror_rows aligns every row to when the widest row, normalised, has widest bytes.
std::size_t mirror_columns(std::size_t widest);
// One row mirrored across columns cells and trimmed, as mirror_rows writes a counted row,
// appended to out; normal is scratch.
void append_mirrored_row(Bytes& out, BytesView row, std::size_t columns, Bytes& normal);
// The same within kMemoCapacity.
ReshapeResult mirror_txt(LineList& editor, LineList& txt_memo);

}  // namespace kelpo
