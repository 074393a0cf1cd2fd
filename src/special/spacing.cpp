#include "special/spacing.h"

#include <algorithm>

#include "special/line_routines.h"
#include "special/row_array.h"
#include "special/work_buffers.h"

namespace kelpo {

namespace {

SpecialEffects glyph(int panel, std::string_view text) {
    SpecialEffects fx;
    fx.panel = panel;
    fx.glyph = text;
    return fx;
}

// Rewrites every counted row through f; the editor is written when there was a row.
template <class F>
void rewrite_rows(LineList& editor, F f) {
    RowArray rows = RowArray::copy_of(editor);
    const RowIndex n = rows.count();
    for (RowIndex r = n - 1; r >= 0; --r) rows.put(r, f(rows.row(r)));
    if (n > 0) editor.set_text(rows.text());
}

bool is_blank_row(BytesView row) { return row.find_first_not_of(" \r\t") == BytesView::npos; }

}  // namespace

SpecialEffects add_empty_lines(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    const SpecialEffects fx = glyph(1, kGlyphAddLines);
    const RowArray rows = RowArray::copy_of(editor);
    const RowIndex n = rows.count();
    if (n < 2) return fx;
    Bytes text;
    text.reserve(rows.text_size() + 2 * static_cast<std::size_t>(n));
    for (RowIndex r = 0; r < n; ++r) {
        if (r > 0) text += "\r\n\r\n";
        text += rows.row(r);
    }
    if (rows.ends_with_break()) text += kCrLf;
    editor.set_text(text);
    return fx;
}

SpecialEffects add_empty_columns(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    rewrite_rows(editor, [](BytesView row) {
        const Bytes cells = pad_wide(row);  // even length
        Bytes out(2 * cells.size(), ' ');
        for (std::size_t p = 0; p < cells.size(); p += 2) {
            out[2 * p] = cells[p];
            out[2 * p + 1] = cells[p + 1];
        }
        return out;
    });
    return glyph(2, kGlyphAddColumns);
}

SpecialEffects remove_empty_lines(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    const SpecialEffects fx = glyph(1, kGlyphRemoveLines);
    const RowArray rows = RowArray::copy_of(editor);
    const RowIndex n = rows.count();
    Bytes text;
    RowIndex kept = 0;
    for (RowIndex r = 0; r < n; ++r) {
        if (is_blank_row(rows.row(r))) continue;
        if (kept++ > 0) text += kCrLf;
        text += rows.row(r);
    }
    if (kept == n) return fx;
    // A removed last row loses only its bytes, so its break stays as the final break.
    if (kept > 0 && (rows.ends_with_break() || is_blank_row(rows.row(n - 1)))) text += kCrLf;
    editor.set_text(text);
    return fx;
}

SpecialEffects remove_spaces(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    rewrite_rows(editor, [](BytesView row) {
        Bytes out(row);
        out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\t'; }),
                  out.end());
        return out;
    });
    return glyph(2, kGlyphRemoveSpaces);
}

}  // namespace kelpo
