#pragma once
// The spacing commands. Each refreshes txt_memo first, returns its mark, and
// works on the editor's rows in one linear pass; the editor is written once, and only when
// a row was rewritten, inserted or removed. The commands that grow the text work out the
// result's size first and throw CapacityError, with the editor untouched, when it would be
// more than capacity bytes (kMemoCapacity for the forms without it).

#include "reshape/reshape_result.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_list.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

// The rows of each command's result, written to out in one pass as they are made: the
// editor forms below collect them, kelpo-text streams them. Each returns whether the result
// differs from rows, and writes it either way (rows as they are when it does not); the
// forms with a capacity throw CapacityError before writing anything when the result would be
// larger.
bool add_empty_lines_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out);
bool add_empty_columns_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out);
bool remove_empty_lines_rows(const ByteLines& rows, RowOutput& out);
bool remove_spaces_rows(const ByteLines& rows, RowOutput& out);

// 加空行: an empty row between every two rows (n rows become 2n - 1). Mark: lines_added.
ReshapeResult add_empty_lines(LineList& editor, LineList& txt_memo);
ReshapeResult add_empty_lines_within(LineList& editor, LineList& txt_memo, std::size_t capacity);

// 加空列: every row becomes the cells of pad_wide(row), each followed by two spaces (tabs are
// not expanded, nothing is trimmed). Mark: columns_added.
ReshapeResult add_empty_columns(LineList& editor, LineList& txt_memo);
ReshapeResult add_empty_columns_within(LineList& editor, LineList& txt_memo, std::size_t capacity);

// 去空行: rows made only of bytes 20, 0D and 09 (empty rows too) are removed; a removed last
// row leaves the break before it. Mark: lines_removed.
ReshapeResult remove_empty_lines(LineList& editor, LineList& txt_memo);

// 去空格: every byte 20 and 09 is removed; rows that become empty stay. A1 A1 stays.
// Mark: spaces_removed.
ReshapeResult remove_spaces(LineList& editor, LineList& txt_memo);

}  // namespace kelpo
