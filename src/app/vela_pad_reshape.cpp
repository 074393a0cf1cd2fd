// The reshape commands of MainWindow and the status bar's quick buttons.

#include "app/command_texts.h"
#include "app/quick_buttons.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "reshape/transpose.h"
#include "text/bytes/work_buffers.h"

namespace kelpo {

namespace {

CommandEffects effects_of(const ReshapeResult& result) {
    CommandEffects fx;
    fx.refused = result.refused;
    fx.mark = result.mark;
    fx.word_wrap_off = result.word_wrap_off;
    // A refusal is tested before the word-wrap flag, so a result with both set gets only the
    // too-many-lines message.
    if (result.refused) fx.message = kTooManyLinesMessage;
    else if (result.word_wrap_off) fx.message = kLongLinesMessage;
    return fx;
}

}  // namespace

EditorView MainWindow::editor_view() const { return {m_editor.width(), m_editor.word_wrap()}; }

// The command gets display rows, where the scramble commands ask for hard lines, so with word wrap
// on the editor's width can change the result. Callers pass lambdas that hold their locals by
// reference, so the command has to run before this returns.
void MainWindow::run_reshape(const std::function<ReshapeResult(ByteLines&, ByteLines&)>& command) {
    run_whole_text(RowsOf::display,
                   [&](ByteLines& rows, ByteLines& backup) { return effects_of(command(rows, backup)); });
}

// A mark that belongs to no button gives a negative number and changes nothing. Otherwise one
// number is both the index into m_toggle_marks and the status bar panel, so the two must keep the
// same numbering; at() throws on an index past the end before the panel is touched.
void MainWindow::show_mark(ReshapeMark mark) {
    const int button = toggle_button_of(mark);
    if (button < 0) return;
    m_toggle_marks.at(static_cast<std::size_t>(button)) = mark;
    m_status_bar->set_panel_text(button, toggle_glyph(mark));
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
    // The kelpo:: is needed: inside the class the bare name finds this member function, which
    // takes no arguments, and hides the library's. Unlike the commands that turn, mirror or add,
    // this one passes no size limit.
    run_reshape([](ByteLines& rows, ByteLines& backup) { return kelpo::remove_empty_lines(rows, backup); });
}

void MainWindow::remove_spaces() {
    run_reshape([](ByteLines& rows, ByteLines& backup) { return kelpo::remove_spaces(rows, backup); });
}

void MainWindow::restore_before_reshape() {
    run_whole_text(RowsOf::display, [this](ByteLines& rows, ByteLines&) {
        // The text comes from m_backup; the backup handed to the lambda is left unnamed and
        // unused.
        restore_backup(rows, m_backup, m_work);
        return CommandEffects{};
    });
}

void MainWindow::click_quick_button() {
    // The click is worked out from the marks as they stand before show_mark stores the new one, so
    // the next click starts from that new mark.
    const QuickClick click = quick_click(m_bar_mouse_x, m_toggle_marks);
    // The button shows its new mark even when the command then fails.
    show_mark(click.mark);
    switch (click.command) {
        case QuickCommand::none: break;
        case QuickCommand::turn_to_vertical: turn_to_vertical(); break;
        case QuickCommand::turn_to_horizontal: turn_to_horizontal(); break;
        case QuickCommand::add_empty_lines: add_empty_lines(); break;
        case QuickCommand::remove_empty_lines: remove_empty_lines(); break;
        case QuickCommand::add_empty_columns: add_empty_columns(); break;
        case QuickCommand::remove_spaces: remove_spaces(); break;
        case QuickCommand::mirror: mirror_left_right(); break;
        case QuickCommand::restore: restore_before_reshape(); break;
    }
}

}  // namespace kelpo
