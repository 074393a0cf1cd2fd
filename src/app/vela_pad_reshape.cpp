// The special-processing commands of MainWindow and the status bar's quick buttons.

#include <QAction>

#include "app/prompts.h"
#include "app/vela_pad.h"
#include "reshape/mirror.h"
#include "reshape/quick_buttons.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "reshape/work_buffers.h"

namespace kelpo {

EditorView MainWindow::editor_view() const {
    return {m_editor.width(), m_editor.word_wrap()};
}

namespace {

CommandEffects effects_of(const SpecialEffects& fx) {
    CommandEffects shown;
    shown.refused = fx.refused;
    shown.quick_panel = fx.panel;
    shown.glyph = QString::fromUtf8(fx.glyph.data(), static_cast<qsizetype>(fx.glyph.size()));
    shown.word_wrap_off = fx.word_wrap_off;
    shown.message = QString::fromUtf8(fx.message.data(), static_cast<qsizetype>(fx.message.size()));
    return shown;
}

}  // namespace

void MainWindow::run_reshape(const std::function<SpecialEffects(ByteLines&, ByteLines&)>& command) {
    run_whole_text(RowsOf::display, [&](ByteLines& rows, ByteLines& backup) { return effects_of(command(rows, backup)); });
}

void MainWindow::turn_to_vertical() {
    const EditorView view = editor_view();
    run_reshape([&](ByteLines& rows, ByteLines& backup) {
        return h2v_txt(rows, backup, m_work, view, m_settings.max_document_bytes);
    });
}

void MainWindow::turn_to_horizontal() {
    const EditorView view = editor_view();
    run_reshape([&](ByteLines& rows, ByteLines& backup) {
        return v2h_txt(rows, backup, m_work, view, m_settings.max_document_bytes);
    });
}

void MainWindow::mirror_left_right() {
    run_reshape([this](ByteLines& rows, ByteLines& backup) {
        return mirror_txt_within(rows, backup, m_settings.max_document_bytes);
    });
}

void MainWindow::add_empty_lines() {
    run_reshape([this](ByteLines& rows, ByteLines& backup) {
        return add_empty_lines_within(rows, backup, m_settings.max_document_bytes);
    });
}

void MainWindow::add_empty_columns() {
    run_reshape([this](ByteLines& rows, ByteLines& backup) {
        return add_empty_columns_within(rows, backup, m_settings.max_document_bytes);
    });
}

void MainWindow::remove_empty_lines() {
    run_reshape([](ByteLines& rows, ByteLines& backup) { return kelpo::remove_empty_lines(rows, backup); });
}

void MainWindow::remove_spaces() {
    run_reshape([](ByteLines& rows, ByteLines& backup) { return kelpo::remove_spaces(rows, backup); });
}

void MainWindow::restore_before_reshape() {
    run_whole_text(RowsOf::display, [this](ByteLines& rows, ByteLines&) {
        restore_special(rows, m_backup, m_work);
        return CommandEffects{};
    });
}

void MainWindow::click_quick_button() {
    const QuickClick click = status_bar_click(m_bar_mouse_x, {m_quick_glyphs[0], m_quick_glyphs[1], m_quick_glyphs[2]});
    if (click.panel >= 0) set_quick_glyph(click.panel, click.glyph);
    switch (click.command) {
        case SpecialCommand::none: break;
        case SpecialCommand::h2v_txt: turn_to_vertical(); break;
        case SpecialCommand::v2h_txt: turn_to_horizontal(); break;
        case SpecialCommand::add_empty_lines: add_empty_lines(); break;
        case SpecialCommand::remove_empty_lines: remove_empty_lines(); break;
        case SpecialCommand::add_empty_columns: add_empty_columns(); break;
        case SpecialCommand::remove_spaces: remove_spaces(); break;
        case SpecialCommand::mirror_txt: mirror_left_right(); break;
        case SpecialCommand::restore: restore_before_reshape(); break;
    }
}

}  // namespace kelpo
