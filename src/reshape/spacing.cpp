#include "reshape/spacing.h"

#include <limits>
#include <utility>

#include "text/bytes/line_routines.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/line_breaks.h"

namespace kelpo {

namespace {

ReshapeResult marked(ReshapeMark mark) {
    ReshapeResult result;
    result.mark = mark;
    return result;
}

// Every counted row through f(out, row), each row keeping its own break, the final break
// kept. size(row): the bytes f writes for it, so the result is refused beyond capacity
// before anything is written. False, writing nothing, when there is no row.
template <class Size, class F>
bool rewrite_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out, Size size, F f) {
    const RowIndex n = rows.count();
    if (n == 0) return false;
    if (capacity < 4 * rows.text_size()) {  // no row grows more than fourfold
        std::size_t total = 2 * static_cast<std::size_t>(rows.rows() - 1);
        for (RowIndex r = 0; r < n; ++r) total += size(rows.row(r));
        check_capacity(total, capacity);
    }
    for (RowIndex r = 0; r < rows.rows(); ++r) {
        if (r > 0) out.end_row(rows.soft_break(r - 1));
        if (r < n) f(out, rows.row(r));
    }
    return true;
}

bool is_blank_row(BytesView row) { return row.find_first_not_of(" \r\t") == BytesView::npos; }

// The editor form of a command over rows: the result goes back into the editor when it
// differs.
template <class Core>
void rewrite_editor(LineList& editor, Core core) {
    ByteLines keep;
    const ByteLines& rows = byte_lines_of(editor, keep);
    RowWriter out(rows.text_size());
    if (core(rows, out)) std::move(out).into(editor);
}

}  // namespace

bool add_empty_lines_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out) {
    const RowIndex n = rows.count();
    if (n < 2) {
        rows.write_to(out);
        return false;
    }
    check_capacity(rows.text_size() + 2 * static_cast<std::size_t>(n - 1), capacity);
    // An inserted empty row ends in CR LF; the row before it keeps its own break.
    for (RowIndex r = 0; r < n; ++r) {
        if (r > 0) {
            out.end_row(rows.soft_break(r - 1));
            out.end_row();
        }
        out.append(rows.row(r));
    }
    if (rows.ends_with_break()) out.end_row();
    return true;
}

bool add_empty_columns_rows(const ByteLines& rows, std::size_t capacity, RowOutput& out) {
    const auto size = [](BytesView row) { return 2 * pad_wide_length(row); };
    Bytes cells;  // reused: pad_wide of the row, even length
    return rewrite_rows(rows, capacity, out, size, [&cells](RowOutput& to, BytesView row) {
        cells.clear();
        append_pad_wide(cells, row);
        char* w = to.extend(2 * cells.size());
        for (std::size_t p = 0; p < cells.size(); p += 2, w += 4) {
            w[0] = cells[p];
            w[1] = cells[p + 1];
            w[2] = ' ';
            w[3] = ' ';
        }
    });
}

bool remove_empty_lines_rows(const ByteLines& rows, RowOutput& out) {
    const RowIndex n = rows.count();
    // A removed row takes its own break with it; a kept row keeps its own.
    RowIndex kept = 0;
    bool soft_before = false;
    for (RowIndex r = 0; r < n; ++r) {
        if (is_blank_row(rows.row(r))) continue;
        if (kept++ > 0) out.end_row(soft_before);
        out.append(rows.row(r));
        soft_before = rows.soft_break(r);
    }
    // A removed last row loses only its bytes, so the break before it stays as the final one.
    if (kept > 0 && (rows.ends_with_break() || is_blank_row(rows.row(n - 1)))) out.end_row(soft_before);
    return kept != n;
}

bool remove_spaces_rows(const ByteLines& rows, RowOutput& out) {
    const auto size = [](BytesView row) { return row.size(); };  // at most: it only shrinks
    return rewrite_rows(rows, std::numeric_limits<std::size_t>::max(), out, size,
                        [](RowOutput& to, BytesView row) {
                            for (std::size_t at = 0; at < row.size();) {
                                const std::size_t blank = find_either(row, at, ' ', '\t');
                                if (blank > at) to.append(row.substr(at, blank - at));
                                at = blank + 1;
                            }
                        });
}

ReshapeResult add_empty_lines_within(LineList& editor, LineList& txt_memo, std::size_t capacity) {
    backup_txt(editor, txt_memo);
    rewrite_editor(editor, [&](const ByteLines& rows, RowOutput& out) {
        return add_empty_lines_rows(rows, capacity, out);
    });
    return marked(ReshapeMark::lines_added);
}

ReshapeResult add_empty_columns_within(LineList& editor, LineList& txt_memo, std::size_t capacity) {
    backup_txt(editor, txt_memo);
    rewrite_editor(editor, [&](const ByteLines& rows, RowOutput& out) {
        return add_empty_columns_rows(rows, capacity, out);
    });
    return marked(ReshapeMark::columns_added);
}

ReshapeResult add_empty_lines(LineList& editor, LineList& txt_memo) {
    return add_empty_lines_within(editor, txt_memo, kMemoCapacity);
}

ReshapeResult add_empty_columns(LineList& editor, LineList& txt_memo) {
    return add_empty_columns_within(editor, txt_memo, kMemoCapacity);
}

ReshapeResult remove_empty_lines(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    rewrite_editor(editor, remove_empty_lines_rows);
    return marked(ReshapeMark::lines_removed);
}

ReshapeResult remove_spaces(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    rewrite_editor(editor, remove_spaces_rows);
    return marked(ReshapeMark::spaces_removed);
}

}  // namespace kelpo
