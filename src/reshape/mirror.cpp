#include "reshape/mirror.h"

#include <algorithm>

#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/round.h"

namespace kelpo {

namespace {

constexpr MarkEntry kMirror[] = {
    {{"\xA1\xB7"}, "\xA1\xB6"},                                      // 》 -> 《
    {{"\xA1\xB6"}, "\xA1\xB7"},                                      // 《 -> 》
    {{"\xA1\xAF", "\x27\x20"}, "\xA1\xAE"},                          // ’ -> ‘
    {{"\xA1\xAE", "\x20\x27"}, "\xA1\xAF"},                          // ‘ -> ’
    {{"\xA1\xB0", "\x20\x22"}, "\xA1\xB1"},                          // “ -> ”
    {{"\xA1\xB1", "\x22\x20"}, "\xA1\xB0"},                          // ” -> “
    {{"\xA1\xB4", "\x3C\x20", "\x20\x3C"}, "\xA1\xB5"},              // 〈 -> 〉
    {{"\xA1\xB5", "\x3E\x20", "\x20\x3E"}, "\xA1\xB4"},              // 〉 -> 〈
    {{"\xA3\xA8", "\xA9\x76", "\x28\x20", "\x20\x28"}, "\xA3\xA9"},  // （ ﹙ -> ）
    {{"\xA3\xA9", "\xA9\x77", "\x29\x20", "\x20\x29"}, "\xA3\xA8"},  // ） ﹚ -> （
    {{"\xA3\xFB", "\x7B\x20", "\x20\x7B"}, "\xA3\xFD"},              // ｛ -> ｝
    {{"\xA3\xFD", "\x7D\x20", "\x20\x7D"}, "\xA3\xFB"},              // ｝ -> ｛
    {{"\xA1\xBE"}, "\xA1\xBF"},                                      // 【 -> 】
    {{"\xA1\xBF"}, "\xA1\xBE"},                                      // 】 -> 【
    {{"\x20\x5B", "\x5B\x20"}, "\x5D\x20"},                          // [ -> "] "
    {{"\x20\x5D", "\x5D\x20"}, "\x20\x5B"},                          // ] -> " ["
};

const MarkTable& mirror_table() {
    static const MarkTable table(kMirror);
    return table;
}

// Appends a row mirrored across `columns` cells to out. A row whose own cells are all
// blank gives one space at once, without building the alignment the trim would take away.
void append_mirrored(Bytes& out, BytesView row, std::size_t columns) {
    if (columns == 0) return;
    if (row.find_first_not_of(' ') == BytesView::npos) {
        out += ' ';
        return;
    }
    const MarkTable& table = mirror_table();
    const std::size_t cells = (row.size() + 1) / 2;
    const std::size_t start = out.size();
    out.resize(start + 2 * columns, ' ');
    char* w = out.data() + start + 2 * (columns - cells);
    for (std::size_t j = cells; j-- > 0;) {
        const std::size_t p = 2 * j;
        if (p + 1 == row.size()) {  // a half cell moves as its one byte
            *w++ = row[p];
            continue;
        }
        const char* r = table.find(byte_at(row, p), byte_at(row, p + 1));
        *w++ = r ? r[0] : row[p];
        *w++ = r ? r[1] : row[p + 1];
    }
    // trim_right_space of the new row: its mirror of a byte that is not a space ends it.
    const std::size_t last = BytesView(out).find_last_not_of(' ');
    out.resize(last == BytesView::npos || last < start ? start : last + 1);
    if (out.size() == start) out += ' ';
}

bool is_blank(BytesView row) { return row.find_first_not_of(" \t") == BytesView::npos; }

// Bytes of a row that is not blank once mirrored across `columns` cells and trimmed: the
// mirror of its first cell that is not blank ends it (the table never makes a blank cell).
// Only the leading blanks and the two bytes after them are normalised to find that cell.
std::size_t mirrored_length(BytesView row, std::size_t columns) {
    std::size_t spaces = 0, i = 0;
    for (; i < row.size() && (row[i] == ' ' || row[i] == '\t'); ++i)
        spaces = row[i] == '\t' ? (spaces / 8 + 1) * 8 : spaces + 1;
    // Tab stops and cell halves repeat every 16 bytes.
    const std::size_t skipped = spaces - spaces % 16;
    const Bytes head = pad_wide(expand_tabs(Bytes(spaces % 16, ' ') + Bytes(row.substr(i, 2))));
    const std::size_t first = head.find_first_not_of(' ');
    const std::size_t cell = first / 2;
    const BytesView mirrored = mirror_mark(BytesView(head).substr(2 * cell, 2));
    return 2 * (columns - (skipped / 2 + cell)) - (mirrored[1] == ' ' ? 1 : 0);
}

// Bytes of the mirrored text.
std::size_t mirrored_size(const ByteLines& rows, std::size_t columns) {
    std::size_t size = 2 * static_cast<std::size_t>(rows.rows() - 1);
    if (columns == 0) return size;
    for (RowIndex r = 0; r < rows.count(); ++r) {
        const BytesView row = rows.row(r);
        size += is_blank(row) ? 1 : mirrored_length(row, columns);
    }
    return size;
}

}  // namespace

std::span<const MarkEntry> mirror_mark_entries() { return kMirror; }

BytesView mirror_mark(BytesView cell) { return mirror_table()(cell); }

std::size_t mirror_columns(std::size_t widest) {
    return static_cast<std::size_t>(round_half_even(std::int64_t(std::max<std::size_t>(widest, 1)), 2));
}

void append_mirrored_row(Bytes& out, BytesView row, std::size_t columns, Bytes& normal) {
    normal.clear();
    if (!is_blank(row)) {
        Bytes expanded;  // only a row with tabs needs them expanded first
        const bool tabs = row.find('\t') != BytesView::npos;
        if (tabs) expanded = expand_tabs(row);
        append_pad_wide(normal, tabs ? BytesView(expanded) : row);
    }
    append_mirrored(out, normal, columns);
}

bool mirror_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out) {
    const RowIndex n = rows.count();
    if (n == 0) return false;
    std::size_t widest = 1;
    for (RowIndex r = 0; r < n; ++r) widest = std::max(widest, normalised_length(rows.row(r)));
    const std::size_t columns = mirror_columns(widest);
    check_capacity(mirrored_size(rows, columns), capacity);
    // Rows are independent, so each is normalised and mirrored in turn; both buffers are
    // reused from row to row.
    Bytes normal, mirrored;
    for (RowIndex r = 0; r < rows.rows(); ++r) {
        if (r > 0) out.end_row();
        if (r >= n) continue;
        mirrored.clear();
        append_mirrored_row(mirrored, rows.row(r), columns, normal);
        out.append(mirrored);
    }
    return true;
}

ReshapeResult mirror_txt_within(LineList& editor, LineList& txt_memo, std::size_t capacity) {
    backup_txt(editor, txt_memo);
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);
    RowWriter out(rows.text_size());
    if (mirror_rows(rows, capacity, out)) std::move(out).into(editor);
    return {};
}

ReshapeResult mirror_txt(LineList& editor, LineList& txt_memo) {
    return mirror_txt_within(editor, txt_memo, kMemoCapacity);
}

}  // namespace kelpo
