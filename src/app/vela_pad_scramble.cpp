// The scramble commands of MainWindow: the password dialog, then the scramble library on the
// editor's hard lines, whatever the word-wrap state, so that a result never depends on the
// window's width or font.

#include <utility>

#include "app/command_texts.h"
#include "app/password_dialog.h"
#include "app/prompts.h"
#include "app/vela_pad.h"
#include "scramble/scramble_commands.h"

namespace kelpo {

namespace {

void set_dialog_texts(PasswordDialog& dialog, bool unscramble) {
    const PasswordTexts& texts = password_texts(unscramble);
    dialog.set_texts(texts.caption, texts.prompt, texts.marker);
}

}  // namespace

void MainWindow::scramble_columns() { scramble(ScrambleMode::columns); }
void MainWindow::scramble_rows() { scramble(ScrambleMode::rows); }
void MainWindow::unscramble_columns() { unscramble(ScrambleMode::columns); }
void MainWindow::unscramble_rows() { unscramble(ScrambleMode::rows); }

void MainWindow::scramble(ScrambleMode mode) {
    set_dialog_texts(*m_password_dialog, false);
    m_password_dialog->set_marker(true);
    m_password_dialog->exec();
    const std::int32_t password = m_password_dialog->password();
    if (password <= 0) return;
    const bool marker = m_password_dialog->marker();
    run_whole_text(RowsOf::lines, [&](ByteLines& rows, ByteLines& backup) {
        const ScrambleResult r = scramble_text(mode, rows, backup, m_work, password, marker, m_editor.width(),
                                               m_settings.max_document_bytes);
        CommandEffects fx;
        fx.refused = !r.replaced;
        fx.word_wrap_off = r.word_wrap_off;
        return fx;
    });
}

void MainWindow::unscramble(ScrambleMode mode) {
    // The dialog is modal: the lines read for its preset are still the editor's afterwards.
    ByteLines lines = m_editor.lines();
    m_password_dialog->set_marker(marker_preset(lines));
    set_dialog_texts(*m_password_dialog, true);
    m_password_dialog->exec();
    const std::int32_t password = m_password_dialog->password();
    if (password <= 0) return;
    const bool marker = m_password_dialog->marker();
    run_whole_text(std::move(lines), [&](ByteLines& rows, ByteLines& backup) {
        const ScrambleResult r = unscramble_text(mode, rows, backup, m_work, password, marker);
        CommandEffects fx;
        fx.refused = !r.replaced;
        if (!r.unmarked_rows.empty()) fx.message = unmarked_rows_message(r.unmarked_rows);
        fx.message_after_write_back = true;
        return fx;
    });
}

}  // namespace kelpo
