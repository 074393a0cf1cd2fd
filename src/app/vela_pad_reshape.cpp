// The special-processing commands of TVela_pad and the status bar's quick buttons.

#include <QAction>

#include "app/prompts.h"
#include "app/vela_pad.h"
#include "reshape/mirror.h"
#include "reshape/quick_buttons.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "reshape/work_buffers.h"

namespace kelpo {

EditorView TVela_pad::editor_view() const {
    return {m_editor.width(), m_editor.word_wrap()};
}

void TVela_pad::run_special(const std::function<SpecialEffects(ByteLines&, ByteLines&)>& command) {
    ByteLines rows = m_editor.rows();
    ByteLines backup;
    const auto before = rows.change_count();
    const SpecialEffects fx = command(rows, backup);
    const bool changed = !fx.refused && rows.change_count() != before;
    if (changed) check_capacity(rows);
    if (fx.panel >= 0) set_quick_glyph(fx.panel, fx.glyph);
    if (fx.word_wrap_off) set_word_wrap(false);
    if (!fx.message.empty()) m_prompts.message(QString::fromUtf8(fx.message));
    if (changed) m_editor.replace_text(rows.take_text_at_breaks());
    keep_backup(std::move(backup));
}

void TVela_pad::n_h2v_txtClick() {
    const EditorView view = editor_view();
    run_special([&](ByteLines& rows, ByteLines& backup) {
        return h2v_txt(rows, backup, pop_memo, view, m_settings.max_document_bytes);
    });
}

void TVela_pad::n_v2h_txtClick() {
    const EditorView view = editor_view();
    run_special([&](ByteLines& rows, ByteLines& backup) {
        return v2h_txt(rows, backup, pop_memo, view, m_settings.max_document_bytes);
    });
}

void TVela_pad::n_mirr_txtClick() {
    run_special([this](ByteLines& rows, ByteLines& backup) {
        return mirror_txt_within(rows, backup, m_settings.max_document_bytes);
    });
}

void TVela_pad::n_add_empty_lineClick() {
    run_special([this](ByteLines& rows, ByteLines& backup) {
        return add_empty_lines_within(rows, backup, m_settings.max_document_bytes);
    });
}

void TVela_pad::n_add_empty_listClick() {
    run_special([this](ByteLines& rows, ByteLines& backup) {
        return add_empty_columns_within(rows, backup, m_settings.max_document_bytes);
    });
}

void TVela_pad::n_dec_empty_lineClick() {
    run_special([](ByteLines& rows, ByteLines& backup) { return remove_empty_lines(rows, backup); });
}

void TVela_pad::n_dec_empty_spaceClick() {
    run_special([](ByteLines& rows, ByteLines& backup) { return remove_spaces(rows, backup); });
}

void TVela_pad::n_undo_txtClick() {
    run_on_rows([this](ByteLines& rows) { restore_special(rows, txt_memo, pop_memo); });
}

void TVela_pad::StatusBar1Click() {
    const QuickClick click = status_bar_click(bar_mouse_x, {m_quick_glyphs[0], m_quick_glyphs[1], m_quick_glyphs[2]});
    if (click.panel >= 0) set_quick_glyph(click.panel, click.glyph);
    switch (click.command) {
        case SpecialCommand::none: break;
        case SpecialCommand::h2v_txt: n_h2v_txtClick(); break;
        case SpecialCommand::v2h_txt: n_v2h_txtClick(); break;
        case SpecialCommand::add_empty_lines: n_add_empty_lineClick(); break;
        case SpecialCommand::remove_empty_lines: n_dec_empty_lineClick(); break;
        case SpecialCommand::add_empty_columns: n_add_empty_listClick(); break;
        case SpecialCommand::remove_spaces: n_dec_empty_spaceClick(); break;
        case SpecialCommand::mirror_txt: n_mirr_txtClick(); break;
        case SpecialCommand::restore: n_undo_txtClick(); break;
    }
}

}  // namespace kelpo
