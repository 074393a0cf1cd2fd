#include "special/mirror.h"

#include "special/line_routines.h"
#include "text/byte_lines.h"
#include "special/work_buffers.h"
#include "text/round.h"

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

// Bytes of the mirrored text: blank rows take one, the others at most 2 * columns.
std::size_t mirrored_size(const ByteLines& grid, std::size_t columns) {
    std::size_t size = 2 * static_cast<std::size_t>(grid.rows());
    for (RowIndex r = 0; r < grid.count(); ++r) {
        const BytesView row = grid.row(r);
        size += row.find_first_not_of(' ') == BytesView::npos ? 1 : 2 * columns;
    }
    return size;
}

}  // namespace

std::span<const MarkEntry> mirror_mark_entries() { return kMirror; }

BytesView mirror_mark(BytesView cell) { return mirror_table()(cell); }

SpecialEffects mirror_txt(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    ByteLines grid = ByteLines::from_text(editor.text());
    const std::size_t widest = sourcememo_max_wide(grid);
    const auto columns = static_cast<std::size_t>(round_half_even(std::int64_t(widest), 2));
    const RowIndex n = grid.count();
    if (n == 0) return {};
    // Rows are independent, so they are built first to last into the new text at once.
    Bytes text;
    text.reserve(mirrored_size(grid, columns));
    for (RowIndex r = 0; r < grid.rows(); ++r) {
        if (r > 0) text += kCrLf;
        if (r < n) append_mirrored(text, grid.row(r), columns);
    }
    editor.set_text(text);
    return {};
}

}  // namespace kelpo
