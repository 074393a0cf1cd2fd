#include "special/spacing.h"

#include <limits>

#include "special/line_routines.h"
#include "text/byte_lines.h"
#include "special/work_buffers.h"
#include "text/capacity.h"
#include "text/row_writer.h"

namespace kelpo {

namespace {

SpecialEffects glyph(int panel, std::string_view text) {
    SpecialEffects fx;
    fx.panel = panel;
    fx.glyph = text;
    return fx;
}

// The editor's new rows: every counted row appended through f(out, row), each row keeping
// its own break, the final break kept. The editor is written when there was a row.
// size(row): the bytes f appends for it, so the result is refused beyond capacity before it
// is built, and reserved at once.
template <class Size, class F>
void rewrite_rows(LineList& editor, std::size_t capacity, Size size, F f) {
    const ByteLines rows = ByteLines::from_text(editor.text());
    const RowIndex n = rows.count();
    if (n == 0) return;
    std::size_t total = 2 * static_cast<std::size_t>(rows.rows() - 1);
    for (RowIndex r = 0; r < n; ++r) total += size(rows.row(r));
    check_capacity(total, capacity);
    RowWriter out(total);
    for (RowIndex r = 0; r < rows.rows(); ++r) {
        if (r > 0) out.end_row(editor.soft_break(r - 1));
        if (r < n) f(out.text(), rows.row(r));
    }
    std::move(out).into(editor);
}

bool is_blank_row(BytesView row) { return row.find_first_not_of(" \r\t") == BytesView::npos; }

}  // namespace

SpecialEffects add_empty_lines_within(LineList& editor, LineList& txt_memo, std::size_t capacity) {
    backup_txt(editor, txt_memo);
    const SpecialEffects fx = glyph(1, kGlyphAddLines);
    const ByteLines rows = ByteLines::from_text(editor.text());
    const RowIndex n = rows.count();
    if (n < 2) return fx;
    const std::size_t size = rows.text_size() + 2 * static_cast<std::size_t>(n - 1);
    check_capacity(size, capacity);
    // An inserted empty row ends in CR LF; the row before it keeps its own break.
    RowWriter out(size);
    for (RowIndex r = 0; r < n; ++r) {
        if (r > 0) {
            out.end_row(editor.soft_break(r - 1));
            out.end_row();
        }
        out.text() += rows.row(r);
    }
    if (rows.ends_with_break()) out.end_row();
    std::move(out).into(editor);
    return fx;
}

SpecialEffects add_empty_columns_within(LineList& editor, LineList& txt_memo,
                                        std::size_t capacity) {
    backup_txt(editor, txt_memo);
    const auto size = [](BytesView row) { return 2 * pad_wide_length(row); };
    rewrite_rows(editor, capacity, size, [](Bytes& out, BytesView row) {
        const Bytes cells = pad_wide(row);  // even length
        std::size_t at = out.size();
        out.resize(at + 2 * cells.size(), ' ');
        for (std::size_t p = 0; p < cells.size(); p += 2, at += 4) {
            out[at] = cells[p];
            out[at + 1] = cells[p + 1];
        }
    });
    return glyph(2, kGlyphAddColumns);
}

SpecialEffects add_empty_lines(LineList& editor, LineList& txt_memo) {
    return add_empty_lines_within(editor, txt_memo, kMemoCapacity);
}

SpecialEffects add_empty_columns(LineList& editor, LineList& txt_memo) {
    return add_empty_columns_within(editor, txt_memo, kMemoCapacity);
}

SpecialEffects remove_empty_lines(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    const SpecialEffects fx = glyph(1, kGlyphRemoveLines);
    const ByteLines rows = ByteLines::from_text(editor.text());
    const RowIndex n = rows.count();
    // A removed row takes its own break with it; a kept row keeps its own.
    RowWriter out(rows.text_size());
    RowIndex kept = 0;
    bool soft_before = false;
    for (RowIndex r = 0; r < n; ++r) {
        if (is_blank_row(rows.row(r))) continue;
        if (kept++ > 0) out.end_row(soft_before);
        out.text() += rows.row(r);
        soft_before = editor.soft_break(r);
    }
    if (kept == n) return fx;
    // A removed last row loses only its bytes, so the break before it stays as the final one.
    if (kept > 0 && (rows.ends_with_break() || is_blank_row(rows.row(n - 1))))
        out.end_row(soft_before);
    std::move(out).into(editor);
    return fx;
}

SpecialEffects remove_spaces(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    const auto size = [](BytesView row) { return row.size(); };  // at most: it only shrinks
    rewrite_rows(editor, std::numeric_limits<std::size_t>::max(), size, [](Bytes& out, BytesView row) {
        for (const char c : row)
            if (c != ' ' && c != '\t') out += c;
    });
    return glyph(2, kGlyphRemoveSpaces);
}

}  // namespace kelpo
