/*
 * Transposes a text of two-byte cells: column k of the old rows, read from top to bottom, becomes
 * row k of the new text, and punctuation is swapped for the form that suits the new direction.
 * Both directions run the same turn_the_txt and differ only in the mark table. It works from a
 * private grid of the editor's rows, collects the new rows in pop_memo, and only then clears and
 * refills the editor. The two commands back up the editor first and add their panel and glyph to
 * the result.
 */
#include "special/transpose.h"

#include <vector>

#include "special/line_routines.h"
#include "text/byte_lines.h"
#include "special/work_buffers.h"
#include "text/round.h"

namespace kelpo {

namespace {

// Vertical forms back to horizontal punctuation.
constexpr MarkEntry kToHorizontal[] = {
    {{"\xA6\xEA"}, "\xA1\xB0"},  // ﹃ -> “
    {{"\xA6\xEB"}, "\xA1\xB1"},  // ﹄ -> ”
    {{"\xA6\xE8"}, "\xA1\xAE"},  // ﹁ -> ‘
    {{"\xA6\xE9"}, "\xA1\xAF"},  // ﹂ -> ’
    {{"\xA6\xE7"}, "\xA1\xB7"},  // ︾ -> 》
    {{"\xA6\xE6"}, "\xA1\xB6"},  // ︽ -> 《
    {{"\xA6\xE4"}, "\xA1\xB4"},  // ︿ -> 〈
    {{"\xA6\xE5"}, "\xA1\xB5"},  // ﹀ -> 〉
    {{"\xA6\xE0"}, "\xA1\xB2"},  // ︵ -> 〔
    {{"\xA6\xE1"}, "\xA1\xB3"},  // ︶ -> 〕
    {{"\xA6\xF2"}, "\xA1\xAA"},  // ︱ -> —
    {{"\xA6\xF5"}, "\xA1\xAB"},  // ︴ -> ～
    {{"\xA6\xF0"}, "\xA3\xFB"},  // ︷ -> ｛
    {{"\xA6\xF1"}, "\xA3\xFD"},  // ︸ -> ｝
    {{"\xA6\xEE"}, "\xA1\xBE"},  // ︻ -> 【
    {{"\xA6\xEF"}, "\xA1\xBF"},  // ︼ -> 】
    {{"\xA9\x74"}, "\xA3\xBF"},  // ﹖ -> ？
    {{"\xA9\x75"}, "\xA3\xA1"},  // ﹗ -> ！
    {{"\xA9\x71"}, "\xA1\xA3"},  // ﹒ -> 。
    {{"\xA9\x6F"}, "\xA3\xAC"},  // ﹐ -> ，
    {{"\xA9\xAB"}, "\xA1\xAD"},  // ┇ -> …
    {{"\xA6\xE2"}, "\x20\x5B"},  // ︹ -> " ["
    {{"\xA6\xE3"}, "\x5D\x20"},  // ︺ -> "] "
    {{"\xA6\xF4"}, "\x5F\x20"},  // ︳ -> "_ "
    {{"\xA1\xA7"}, "\xA1\xC3"},  // ¨ -> ∶
};

// Horizontal punctuation, double-byte or a single byte sharing its cell with a space, to
// vertical forms.
constexpr MarkEntry kToVertical[] = {
    {{"\xA1\xB7"}, "\xA6\xE7"},                                  // 》 -> ︾
    {{"\xA1\xB6"}, "\xA6\xE6"},                                  // 《 -> ︽
    {{"\xA1\xAF", "\x27\x20"}, "\xA6\xE9"},                      // ’ -> ﹂
    {{"\xA1\xAE", "\x20\x27"}, "\xA6\xE8"},                      // ‘ -> ﹁
    {{"\xA1\xB0", "\x20\x22"}, "\xA6\xEA"},                      // “ -> ﹃
    {{"\xA1\xB1", "\x22\x20"}, "\xA6\xEB"},                      // ” -> ﹄
    {{"\xA3\xBF", "\x3F\x20", "\x20\x3F"}, "\xA9\x74"},          // ？ -> ﹖
    {{"\xA3\xA1", "\x21\x20", "\x20\x21"}, "\xA9\x75"},          // ！ -> ﹗
    {{"\xA1\xA3", "\x2E\x20", "\x20\x2E", "\xA1\xA4"}, "\xA9\x71"},  // 。 · -> ﹒
    {{"\xA3\xAC", "\x2C\x20", "\x20\x2C"}, "\xA9\x6F"},          // ， -> ﹐
    {{"\xA1\xB4", "\x3C\x20", "\x20\x3C"}, "\xA6\xE4"},          // 〈 -> ︿
    {{"\xA1\xB5", "\x3E\x20", "\x20\x3E"}, "\xA6\xE5"},          // 〉 -> ﹀
    {{"\xA3\xA8", "\xA9\x76", "\x28\x20", "\x20\x28"}, "\xA6\xE0"},  // （ ﹙ -> ︵
    {{"\xA3\xA9", "\xA9\x77", "\x29\x20", "\x20\x29"}, "\xA6\xE1"},  // ） ﹚ -> ︶
    {{"\xA3\xFB", "\x7B\x20", "\x20\x7B"}, "\xA6\xF0"},          // ｛ -> ︷
    {{"\xA3\xFD", "\x7D\x20", "\x20\x7D"}, "\xA6\xF1"},          // ｝ -> ︸
    {{"\x20\x3A", "\x3A\x20", "\xA1\xC3"}, "\xA1\xA7"},          // : ∶ -> ¨
    {{"\xA1\xAA"}, "\xA6\xF2"},                                  // — -> ︱
    {{"\xA1\xAB"}, "\xA6\xF5"},                                  // ～ -> ︴
    {{"\xA1\xBE"}, "\xA6\xEE"},                                  // 【 -> ︻
    {{"\xA1\xBF"}, "\xA6\xEF"},                                  // 】 -> ︼
    {{"\xA1\xAD"}, "\xA9\xAB"},                                  // … -> ┇
    {{"\x20\x5B", "\x5B\x20"}, "\xA6\xE2"},                      // [ -> ︹
    {{"\x20\x5D", "\x5D\x20"}, "\xA6\xE3"},                      // ] -> ︺
    {{"\x20\x5F", "\x5F\x20"}, "\xA6\xF4"},                      // _ -> ︳
};

const MarkTable& table_of(TurnMode mode) {
    // Function-local statics: each table is built on the first call and shared by all later ones,
    // so the reference returned stays valid.
    static const MarkTable to_horizontal(kToHorizontal);
    static const MarkTable to_vertical(kToVertical);
    return mode == TurnMode::to_horizontal ? to_horizontal : to_vertical;
}

// For every cell column, the last row whose cell there is not blank (-1: none). A column
// holds only spaces below that row, and no table turns a blank cell into anything else or
// anything into a blank cell, so the column's row ends there once trimmed. O(cells).
std::vector<RowIndex> last_filled_rows(const ByteLines& grid, RowIndex n, std::size_t columns) {
    // Going down the rows, a later filled cell overwrites an earlier one, so the last one remains.
    // One non-space byte is enough to fill a cell. The bound on p keeps p / 2 inside last when a
    // row is longer than 2 * columns bytes.
    std::vector<RowIndex> last(columns, -1);
    for (RowIndex i = 0; i < n; ++i) {
        const BytesView row = grid.row(i);
        for (std::size_t p = 0; p < row.size() && p < 2 * columns; ++p)
            if (row[p] != ' ') last[p / 2] = i;
    }
    return last;
}

// Column k (from 0) of rows 0..last as two-byte pieces: cell k of each row, two spaces
// where it is missing, the byte and a space where it is a half cell.
void gather_column(Bytes& out, const ByteLines& grid, RowIndex last, std::size_t k) {
    // out is reused from column to column, so assign must reset every byte to a space; the loop
    // then writes only bytes that exist. For rows "abcd" and "e", column 0 with last 1 gives "abe
    // ". Here last is a row index, not a count, hence the + 1.
    out.assign(2 * static_cast<std::size_t>(last + 1), ' ');
    char* w = out.data();
    for (RowIndex i = 0; i <= last; ++i, w += 2) {
        const BytesView row = grid.row(i);
        if (2 * k < row.size()) w[0] = row[2 * k];
        if (2 * k + 1 < row.size()) w[1] = row[2 * k + 1];
    }
}

}  // namespace

std::span<const MarkEntry> turn_marks_entries(TurnMode mode) {
    // The span views a constant array with static storage, so callers may keep it. These are the
    // same entries table_of builds its tables from.
    if (mode == TurnMode::to_horizontal) return kToHorizontal;
    return kToVertical;
}

Bytes turn_marks(BytesView line, TurnMode mode) {
    Bytes out(line);
    // Every entry replaces two bytes with two bytes, so the marks can be changed in place and the
    // result is as long as line.
    table_of(mode).apply(out.data(), out.size());
    return out;
}

std::int64_t turn_wrap_limit(int editor_width) {
    // The longest row, in bytes, that turn_the_txt accepts under word wrap without a message: a
    // width of 832 gives 800 / 8 = 100. Below 32 the difference is negative, so the limit can be
    // too; the type must stay signed.
    return round_half_even(std::int64_t{editor_width} - 32, 8);
}

SpecialEffects turn_the_txt(LineList& editor, LineList& pop_memo, bool to_horizontal,
                            EditorView view) {
    SpecialEffects fx;
    const std::int64_t limit = turn_wrap_limit(view.width);
    pop_memo.clear();
    // Refused before the editor is touched, though pop_memo is already empty by now. Exactly
    // kTurnMaxLines rows are still accepted.
    if (editor.count() > kTurnMaxLines) {
        fx.refused = true;
        fx.message = kTooManyLinesMessage;
        return fx;
    }
    ByteLines grid = ByteLines::from_text(editor.text());
    const std::size_t widest = sourcememo_max_wide(grid);
    // The uncounted final empty row is left out, so a closing line break adds no blank cell to the
    // columns.
    const RowIndex n = grid.count();
    const auto columns = static_cast<std::size_t>(round_half_even(std::int64_t(widest), 2));
    const std::vector<RowIndex> last = last_filled_rows(grid, n, columns);
    const MarkTable& table =
        table_of(to_horizontal ? TurnMode::to_horizontal : TurnMode::to_vertical);

    bool long_rows = false;
    Bytes out;
    for (std::size_t k = 0; k < columns; ++k) {
        Bytes line(" ");  // a blank column trims to one space
        if (last[k] >= 0) {
            gather_column(out, grid, last[k], k);
            // Marks are replaced before trimming because some replacements end in a space: a
            // column whose last cell becomes "] " must end in "]".
            table.apply(out.data(), out.size());
            line = trim_right_space(out);
        }
        // The size is cast to signed because limit may be negative; compared as unsigned, a
        // negative limit would look huge and no row would count as long.
        if (view.word_wrap && static_cast<std::int64_t>(line.size()) > limit) long_rows = true;
        pop_memo.add(line);
    }
    // The new rows are complete in pop_memo by now, and grid has its own bytes, so nothing below
    // still needs the editor's old text.
    editor.clear();
    if (long_rows) {
        // Only reported to the caller: view is a copy, and the long rows go into the editor whole.
        fx.word_wrap_off = true;
        fx.message = kLongLinesMessage;
    }
    for (std::size_t k = 0; k < columns; ++k) editor.add(pop_memo.get(static_cast<RowIndex>(k)));
    pop_memo.clear();
    return fx;
}

SpecialEffects h2v_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo,
                       EditorView view) {
    // The backup must come first, since turn_the_txt replaces the editor's text. It is made even
    // when the turn is then refused; fx keeps the refusal and its message next to the glyph.
    backup_txt(editor, txt_memo);
    SpecialEffects fx = turn_the_txt(editor, pop_memo, false, view);
    fx.panel = 0;
    fx.glyph = kGlyphH2v;
    return fx;
}

SpecialEffects v2h_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo,
                       EditorView view) {
    backup_txt(editor, txt_memo);
    SpecialEffects fx = turn_the_txt(editor, pop_memo, true, view);
    fx.panel = 0;
    fx.glyph = kGlyphV2h;
    return fx;
}

}  // namespace kelpo
