#include "reshape/transpose.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/capacity.h"
#include "text/bytes/round.h"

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
    {{"\xA1\xB7"}, "\xA6\xE7"},                                      // 》 -> ︾
    {{"\xA1\xB6"}, "\xA6\xE6"},                                      // 《 -> ︽
    {{"\xA1\xAF", "\x27\x20"}, "\xA6\xE9"},                          // ’ -> ﹂
    {{"\xA1\xAE", "\x20\x27"}, "\xA6\xE8"},                          // ‘ -> ﹁
    {{"\xA1\xB0", "\x20\x22"}, "\xA6\xEA"},                          // “ -> ﹃
    {{"\xA1\xB1", "\x22\x20"}, "\xA6\xEB"},                          // ” -> ﹄
    {{"\xA3\xBF", "\x3F\x20", "\x20\x3F"}, "\xA9\x74"},              // ？ -> ﹖
    {{"\xA3\xA1", "\x21\x20", "\x20\x21"}, "\xA9\x75"},              // ！ -> ﹗
    {{"\xA1\xA3", "\x2E\x20", "\x20\x2E", "\xA1\xA4"}, "\xA9\x71"},  // 。 · -> ﹒
    {{"\xA3\xAC", "\x2C\x20", "\x20\x2C"}, "\xA9\x6F"},              // ， -> ﹐
    {{"\xA1\xB4", "\x3C\x20", "\x20\x3C"}, "\xA6\xE4"},              // 〈 -> ︿
    {{"\xA1\xB5", "\x3E\x20", "\x20\x3E"}, "\xA6\xE5"},              // 〉 -> ﹀
    {{"\xA3\xA8", "\xA9\x76", "\x28\x20", "\x20\x28"}, "\xA6\xE0"},  // （ ﹙ -> ︵
    {{"\xA3\xA9", "\xA9\x77", "\x29\x20", "\x20\x29"}, "\xA6\xE1"},  // ） ﹚ -> ︶
    {{"\xA3\xFB", "\x7B\x20", "\x20\x7B"}, "\xA6\xF0"},              // ｛ -> ︷
    {{"\xA3\xFD", "\x7D\x20", "\x20\x7D"}, "\xA6\xF1"},              // ｝ -> ︸
    {{"\x20\x3A", "\x3A\x20", "\xA1\xC3"}, "\xA1\xA7"},              // : ∶ -> ¨
    {{"\xA1\xAA"}, "\xA6\xF2"},                                      // — -> ︱
    {{"\xA1\xAB"}, "\xA6\xF5"},                                      // ～ -> ︴
    {{"\xA1\xBE"}, "\xA6\xEE"},                                      // 【 -> ︻
    {{"\xA1\xBF"}, "\xA6\xEF"},                                      // 】 -> ︼
    {{"\xA1\xAD"}, "\xA9\xAB"},                                      // … -> ┇
    {{"\x20\x5B", "\x5B\x20"}, "\xA6\xE2"},                          // [ -> ︹
    {{"\x20\x5D", "\x5D\x20"}, "\xA6\xE3"},                          // ] -> ︺
    {{"\x20\x5F", "\x5F\x20"}, "\xA6\xF4"},                          // _ -> ︳
};

const MarkTable& table_of(TurnMode mode) {
    static const MarkTable to_horizontal(kToHorizontal);
    static const MarkTable to_vertical(kToVertical);
    return mode == TurnMode::to_horizontal ? to_horizontal : to_vertical;
}

// Where each output row ends: for every cell column, the last row whose cell there is not
// blank (-1: none) and that cell. A column holds only spaces below that row, and no table
// turns a blank cell into anything else or anything into a blank cell, so the column's row
// ends with that cell once trimmed: its length is known before it is built.
struct ColumnEnds {
    std::vector<std::int16_t> last;  // at most kTurnMaxLines rows
    Bytes cell;                      // two bytes per column
};

// Cell k of a normalised row: two spaces past its end.
void cell_of(BytesView row, std::size_t k, char* out) {
    out[0] = 2 * k < row.size() ? row[2 * k] : ' ';
    out[1] = 2 * k + 1 < row.size() ? row[2 * k + 1] : ' ';
}

ColumnEnds column_ends(const ByteLines& rows, RowIndex n, std::size_t columns) {
    ColumnEnds ends{std::vector<std::int16_t>(columns, -1), Bytes(2 * columns, ' ')};
    for (RowIndex i = 0; i < n; ++i) {
        const Bytes row = pad_wide(expand_tabs(rows.row(i)));
        for (std::size_t p = 0; p < row.size() && p < 2 * columns; ++p)
            if (row[p] != ' ') {
                ends.last[p / 2] = static_cast<std::int16_t>(i);
                cell_of(row, p / 2, &ends.cell[p & ~std::size_t{1}]);
            }
    }
    return ends;
}

// Bytes of output row k once converted and trimmed.
std::size_t column_length(const ColumnEnds& ends, std::size_t k, const MarkTable& table) {
    if (ends.last[k] < 0) return 1;  // a blank column is one space
    const char* r = table.find(byte_at(ends.cell, 2 * k), byte_at(ends.cell, 2 * k + 1));
    const char second = r ? r[1] : ends.cell[2 * k + 1];
    return 2 * (static_cast<std::size_t>(ends.last[k]) + 1) - (second == ' ' ? 1 : 0);
}

}  // namespace

std::span<const MarkEntry> turn_marks_entries(TurnMode mode) {
    if (mode == TurnMode::to_horizontal) return kToHorizontal;
    return kToVertical;
}

Bytes turn_marks(BytesView line, TurnMode mode) {
    Bytes out(line);
    table_of(mode).apply(out.data(), out.size());
    return out;
}

std::int64_t turn_wrap_limit(int editor_width) { return round_half_even(std::int64_t{editor_width} - 32, 8); }

ReshapeResult turn_the_txt(LineList& editor, LineList& pop_memo, bool to_horizontal, EditorView view,
                           std::size_t capacity) {
    ReshapeResult fx;
    const std::int64_t limit = turn_wrap_limit(view.width);
    pop_memo.clear();
    if (editor.count() > kTurnMaxLines) {
        fx.refused = true;
        return fx;
    }
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);  // read whole before the editor is written
    const RowIndex n = rows.count();
    std::size_t widest = 1;
    for (RowIndex i = 0; i < n; ++i) widest = std::max(widest, normalised_length(rows.row(i)));
    const auto columns = static_cast<std::size_t>(round_half_even(std::int64_t(widest), 2));
    // Every output row takes at least one byte and its break: too many are refused before
    // anything is built.
    if (columns > capacity / 3) throw CapacityError();
    const MarkTable& table = table_of(to_horizontal ? TurnMode::to_horizontal : TurnMode::to_vertical);
    const ColumnEnds ends = column_ends(rows, n, columns);
    std::size_t size = 0;
    for (std::size_t k = 0; k < columns; ++k) size += column_length(ends, k, table) + 2;
    check_capacity(size, capacity);

    // Each output row gets its full room, cells copied in row by row; then it is converted,
    // trimmed and moved up against the row before it.
    std::vector<std::size_t> start(columns + 1, 0);
    for (std::size_t k = 0; k < columns; ++k) {
        const auto cells = static_cast<std::size_t>(ends.last[k] + 1);
        start[k + 1] = start[k] + (cells == 0 ? 1 : 2 * cells) + 2;
    }
    Bytes text(start[columns], ' ');
    for (RowIndex i = 0; i < n; ++i) {
        const Bytes row = pad_wide(expand_tabs(rows.row(i)));
        for (std::size_t k = 0; 2 * k < row.size() && k < columns; ++k)
            if (ends.last[k] >= i) cell_of(row, k, &text[start[k] + 2 * static_cast<std::size_t>(i)]);
    }
    bool long_rows = false;
    std::size_t w = 0;
    for (std::size_t k = 0; k < columns; ++k) {
        const std::size_t length = column_length(ends, k, table);
        if (ends.last[k] >= 0) table.apply(&text[start[k]], start[k + 1] - start[k] - 2);
        std::memmove(&text[w], &text[start[k]], length);
        w += length;
        text[w++] = '\r';
        text[w++] = '\n';
        if (view.word_wrap && static_cast<std::int64_t>(length) > limit) long_rows = true;
    }
    text.resize(w);
    fx.word_wrap_off = long_rows;
    if (columns == 0) editor.clear();
    else editor.take_text(std::move(text));
    return fx;
}

namespace {

// A turn with its backup, marked with the turn just made.
ReshapeResult turn_with_backup(LineList& editor, LineList& txt_memo, LineList& pop_memo, bool to_horizontal,
                               EditorView view, std::size_t capacity) {
    backup_txt(editor, txt_memo);
    ReshapeResult fx = turn_the_txt(editor, pop_memo, to_horizontal, view, capacity);
    fx.mark = to_horizontal ? ReshapeMark::turned_horizontal : ReshapeMark::turned_vertical;
    return fx;
}

}  // namespace

ReshapeResult h2v_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo, EditorView view,
                      std::size_t capacity) {
    return turn_with_backup(editor, txt_memo, pop_memo, false, view, capacity);
}

ReshapeResult v2h_txt(LineList& editor, LineList& txt_memo, LineList& pop_memo, EditorView view,
                      std::size_t capacity) {
    return turn_with_backup(editor, txt_memo, pop_memo, true, view, capacity);
}

}  // namespace kelpo
