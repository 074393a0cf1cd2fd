#include "special/spacing.h"

#include <algorithm>
#include <utility>
#include <vector>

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
    std::vector<Bytes> out;
    out.reserve(static_cast<std::size_t>(2 * n - 1));
    for (RowIndex r = 0; r < n; ++r) {
        if (r > 0) out.emplace_back();
        out.emplace_back(rows.row(r));
    }
    RowArray result;
    result.assign(std::move(out), rows.ends_with_break());
    editor.set_text(result.text());
    return fx;
}

SpecialEffects add_empty_columns(LineList& editor, LineList& txt_memo) {
    backup_txt(editor, txt_memo);
    rewrite_rows(editor, [](BytesView row) {
        const Bytes cells = pad_wide(row);
        Bytes out;
        out.reserve(2 * cells.size());
        for (std::size_t p = 0; p < cells.size(); p += 2) {
            out.append(cells, p, 2);
            out += "  ";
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
    std::vector<Bytes> kept;
    for (RowIndex r = 0; r < n; ++r)
        if (!is_blank_row(rows.row(r))) kept.emplace_back(rows.row(r));
    if (static_cast<RowIndex>(kept.size()) == n) return fx;
    // A removed last row loses only its bytes, so its break stays as the final break.
    const bool final_break = rows.ends_with_break() || is_blank_row(rows.row(n - 1));
    RowArray result;
    result.assign(std::move(kept), final_break);
    editor.set_text(result.text());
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
