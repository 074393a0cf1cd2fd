#pragma once
// The four commands of the scramble menu, on the whole text: the work that follows the
// password dialog, written once against LineList. The caller shows the dialog, then hands
// over the editor's rows, the password and the check box; it writes the rows back and does
// what the result asks.

#include <cstdint>
#include <vector>

#include "text/bytes/byte_lines.h"
#include "text/bytes/capacity.h"
#include "text/bytes/line_list.h"
#include "text/bytes/row_writer.h"

namespace kelpo {

enum class ScrambleMode { columns, rows };

// What the caller must do once the rows are written back.
struct ScrambleResult {
    // txt_memo holds the text from before and the editor's rows were replaced by pop_memo's.
    // False when the command did not go ahead (password below 1, a row mode on an empty
    // editor); then editor, txt_memo and pop_memo are untouched.
    bool replaced = false;
    // Column scramble: a scrambled row, marker included, is longer than
    // scramble_width_limit: switch word wrap off, uncheck its menu item, show both scroll bars.
    bool word_wrap_off = false;
    // Column unscramble: 1-based numbers, ascending, of the rows that had no recognised
    // marker (left as they were with the marker option on, put back whole with it off). The
    // window lists them in a box after the rows are written back.
    std::vector<RowIndex> unmarked_rows;
};

// Round((editor_width - 8) / 16.0), halves to even: the longest scrambled row, in bytes, that
// the editor shows without switching word wrap off.
std::int64_t scramble_width_limit(int editor_width);

// The unscramble dialog's check box: whether more rows than Round(n / 2.0) pass has_mark
// (empty rows included), n being the row count.
bool marker_preset(const LineList& editor);

// Bytes of the column-scrambled text of rows: every row padded to whole cells, its marker byte
// (none when it is zero: the row ends there) and a break.
std::size_t column_scrambled_size(const ByteLines& rows, bool marker);

// The rows of a scramble or unscramble of rows, each ended by a break, written to out as
// they are made (the editor forms below collect them, kelpo-text streams them); nothing is
// written, and replaced is false, when the command would not go ahead. No capacity check:
// the caller checks column_scrambled_size first.
ScrambleResult scramble_rows(ScrambleMode mode, const ByteLines& rows, std::int32_t password, bool marker,
                             int editor_width, RowOutput& out);
ScrambleResult unscramble_rows(ScrambleMode mode, const ByteLines& rows, std::int32_t password, bool marker,
                               RowOutput& out);

// 列序加密 / 行序加密 with the dialog's password and check box. Columns: every row through
// pad_wide and break_line. Rows: the rows in row pick order. A zero marker byte ends its
// row, not the text: the row keeps its break, and an empty row stays an empty row. A column
// result of more than capacity bytes throws CapacityError before anything is touched.
ScrambleResult scramble_text(ScrambleMode mode, LineList& editor, LineList& txt_memo, LineList& pop_memo,
                             std::int32_t password, bool marker, int editor_width,
                             std::size_t capacity = kMemoCapacity);

// 列序解密 / 行序解密. Columns: every row through unbreak_line, rows without a recognised
// marker listed. Rows: the inverse of the row pick order for the current row count. The
// marker option plays no part in the row mode.
ScrambleResult unscramble_text(ScrambleMode mode, LineList& editor, LineList& txt_memo, LineList& pop_memo,
                               std::int32_t password, bool marker);

}  // namespace kelpo
