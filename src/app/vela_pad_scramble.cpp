// The scramble commands of TVela_pad: the password dialog, then the scramble library on the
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
void set_dialog_texts(Tpassword& dialog, bool unscramble) {
    const ScrambleCommand& texts = scramble_command(unscramble ? 3 : 1);
    const GbkCodec& codec = GbkCodec::instance();
    dialog.setWindowTitle(codec.decode(texts.dialog_caption));
    dialog.Label1->setText(codec.decode(texts.prompt));
    dialog.CB_yes->setText(codec.decode(texts.check_box));
}

}  // namespace

void TVela_pad::N_break_Click(int tag) {
    set_dialog_texts(*password, false);
    password->CB_yes->setChecked(true);
    password->exec();
    if (password->pass_num <= 0) return;
    const ScrambleMode mode = tag == 1 ? ScrambleMode::columns : ScrambleMode::rows;
    ByteLines rows = m_editor.lines();
    ByteLines backup;
    const ScrambleResult r = scramble_text(mode, rows, backup, pop_memo, password->pass_num,
                                           password->CB_yes->isChecked(), m_editor.width(),
                                           m_settings.max_document_bytes);
    if (r.replaced) write_back(rows);
    keep_backup(std::move(backup));
    if (r.word_wrap_off) set_word_wrap(false);
}

void TVela_pad::N_unbreak_Click(int tag) {
    ByteLines rows = m_editor.lines();
    password->CB_yes->setChecked(marker_preset(rows));
    set_dialog_texts(*password, true);
    password->exec();
    if (password->pass_num <= 0) return;
    const ScrambleMode mode = tag == 3 ? ScrambleMode::columns : ScrambleMode::rows;
    ByteLines backup;
    const ScrambleResult r = unscramble_text(mode, rows, backup, pop_memo, password->pass_num,
                                             password->CB_yes->isChecked());
    if (r.replaced) write_back(rows);
    keep_backup(std::move(backup));
    if (!r.message.empty()) m_prompts.message(GbkCodec::instance().decode_message(r.message));
}

}  // namespace kelpo
