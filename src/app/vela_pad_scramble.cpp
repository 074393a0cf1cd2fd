// The scramble commands of MainWindow: the password dialog, then the scramble library on the
// editor's hard lines, whatever the word-wrap state, so that a result never depends on the
// window's width or font.

#include <QCheckBox>
#include <QLabel>

#include "app/gbk_codec.h"
#include "app/password_dialog.h"
#include "app/prompts.h"
#include "app/vela_pad.h"
#include "scramble/scramble_commands.h"

namespace kelpo {

namespace {

// Caption, prompt and check-box text of a scramble (texts of Tag 1) or an unscramble (Tag 3).
void set_dialog_texts(PasswordDialog& dialog, bool unscramble) {
    const ScrambleCommand& texts = scramble_command(unscramble ? 3 : 1);
    const GbkCodec& codec = GbkCodec::instance();
    dialog.setWindowTitle(codec.decode(texts.dialog_caption));
    dialog.prompt_label()->setText(codec.decode(texts.prompt));
    dialog.marker_box()->setText(codec.decode(texts.check_box));
}

}  // namespace

void MainWindow::scramble_columns() { scramble(ScrambleMode::columns); }
void MainWindow::scramble_rows() { scramble(ScrambleMode::rows); }
void MainWindow::unscramble_columns() { unscramble(ScrambleMode::columns); }
void MainWindow::unscramble_rows() { unscramble(ScrambleMode::rows); }

void MainWindow::scramble(ScrambleMode mode) {
    set_dialog_texts(*m_password_dialog, false);
    m_password_dialog->marker_box()->setChecked(true);
    m_password_dialog->exec();
    if (m_password_dialog->password() <= 0) return;
    ByteLines rows = m_editor.lines();
    ByteLines backup;
    const ScrambleResult r = scramble_text(mode, rows, backup, m_work, m_password_dialog->password(),
                                           m_password_dialog->marker_box()->isChecked(), m_editor.width(),
                                           m_settings.max_document_bytes);
    if (r.replaced) write_back(rows);
    keep_backup(std::move(backup));
    if (r.word_wrap_off) set_word_wrap(false);
}

void MainWindow::unscramble(ScrambleMode mode) {
    ByteLines rows = m_editor.lines();
    m_password_dialog->marker_box()->setChecked(marker_preset(rows));
    set_dialog_texts(*m_password_dialog, true);
    m_password_dialog->exec();
    if (m_password_dialog->password() <= 0) return;
    ByteLines backup;
    const ScrambleResult r = unscramble_text(mode, rows, backup, m_work, m_password_dialog->password(),
                                             m_password_dialog->marker_box()->isChecked());
    if (r.replaced) write_back(rows);
    keep_backup(std::move(backup));
    if (!r.message.empty()) m_prompts.message(GbkCodec::instance().decode_message(r.message));
}

}  // namespace kelpo
