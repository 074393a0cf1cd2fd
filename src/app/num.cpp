/*
 * Asks for a row number and moves the editor's caret to that row. The OK button and Enter in the
 * edit both end in turn_to_line, which checks the text against the editor's current row count and
 * either closes the dialog and moves the caret or resets the edit for another try. Enter is caught
 * by an event filter on the edit. Closing only hides the dialog, so the last text is still there
 * at the next showing.
 */
#include "app/num.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/fonts.h"
#include "app/gbk_codec.h"
#include "app/prompts.h"
#include "editor/editor_adapter.h"
#include "text/bytes/integer_text.h"

namespace kelpo {

// CustomizeWindowHint switches off the default title bar buttons, leaving just those listed here.
// The widgets are children of the dialog and are deleted with it.
GoToLineDialog::GoToLineDialog(EditorAdapter& editor, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_line_edit(new QLineEdit(QStringLiteral("1"), this)),
      m_ok_button(new QPushButton(QStringLiteral("确定"), this)),
      m_cancel_button(new QPushButton(QStringLiteral("取消"), this)),
      m_editor(editor),
      m_prompts(prompts) {
    setObjectName(QStringLiteral("Form_num"));
    m_line_edit->setObjectName(QStringLiteral("Edit_num"));
    m_ok_button->setObjectName(QStringLiteral("B_ok"));
    m_cancel_button->setObjectName(QStringLiteral("B_cancle"));
    setWindowTitle(QStringLiteral("转到下列行"));
    setFont(sans_serif_typeface(11));
    // 220 x 100 outside, under a frame of 4 pixels a side and a caption.
    setFixedSize(212, 66);
    m_line_edit->setGeometry(16, 16, 89, 21);
    m_ok_button->setGeometry(128, 16, 73, 20);
    m_cancel_button->setGeometry(128, 40, 73, 20);
    for (QPushButton* b : {m_ok_button, m_cancel_button}) {
        b->setFont(song_typeface(12));
        // Neither button takes Enter: Enter belongs to the edit.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(m_line_edit, m_ok_button);
    setTabOrder(m_ok_button, m_cancel_button);
    m_line_edit->installEventFilter(this);
    connect(m_ok_button, &QPushButton::clicked, this, &GoToLineDialog::turn_to_line);
    connect(m_cancel_button, &QPushButton::clicked, this, &GoToLineDialog::reject);
}

void GoToLineDialog::turn_to_line() {
    // The row count is asked for at each try, since the text may have changed between showings.
    const auto row =
        row_of_line_number(GbkCodec::instance().encode(m_line_edit->text()), m_editor.row_count());
    if (!row) {
        m_prompts.message(QStringLiteral("行数超过范围"));
        m_line_edit->setText(QStringLiteral("1"));
        m_line_edit->setFocus();
        m_line_edit->selectAll();
        return;
    }
    // accept() hides the dialog without destroying it, so the members can still be used on the
    // next line.
    accept();
    m_editor.set_caret(m_editor.row_start(*row));
}

bool GoToLineDialog::line_key_pressed(const QKeyEvent& key) {
    // Key_Return is the main Enter key and Key_Enter the one on the keypad.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    turn_to_line();
    // Enter is used up even when the number was refused, so neither the edit nor the dialog acts
    // on it again.
    return true;
}

void GoToLineDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The last text is offered again, selected, so that typing replaces it.
    m_line_edit->setFocus();
    m_line_edit->selectAll();
}

void GoToLineDialog::keyPressEvent(QKeyEvent* event) {
    // The cancel button is not the dialog's cancel: Esc closes nothing.
    if (event->matches(QKeySequence::Cancel)) return;
    QDialog::keyPressEvent(event);
}

bool GoToLineDialog::eventFilter(QObject* watched, QEvent* event) {
    // The type test comes first because only then is the cast to QKeyEvent valid.
    if (watched == m_line_edit && event->type() == QEvent::KeyPress)
        return line_key_pressed(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

}  // namespace kelpo
