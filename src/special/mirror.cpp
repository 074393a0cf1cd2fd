#include "special/mirror.h"

#include "special/line_routines.h"
#include "special/row_array.h"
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

// A row mirrored across `columns` cells. A row whose own cells are all blank gives one
// space at once, without building the alignment the trim would take away again.
Bytes mirror_row(BytesView row, std::size_t columns) {
    if (columns == 0) return Bytes();
    if (row.find_first_not_of(' ') == BytesView::npos) return Bytes(" ");
    const MarkTable& table = mirror_table();
    const std::size_t cells = (row.size() + 1) / 2;
    Bytes out(2 * columns, ' ');
    char* w = out.data() + 2 * (columns - cells);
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
    out.resize(static_cast<std::size_t>(w - out.data()));
    return trim_right_space(out);
}

}  // namespace

std::span<const MarkEntry> mirror_mark_entries() { return kMirror; }

BytesView mirror_mark(BytesView cell) { return mirror_table()(cell); }

SpecialEffects mirror_txt(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    RowArray grid = RowArray::copy_of(editor);
    const std::size_t widest = sourcememo_max_wide(grid);
    const auto columns = static_cast<std::size_t>(round_half_even(std::int64_t(widest), 2));
    for (RowIndex r = grid.count() - 1; r >= 0; --r) grid.put(r, mirror_row(grid.row(r), columns));
    if (grid.count() > 0) editor.set_text(grid.text());
    return {};
}

}  // namespace kelpo
