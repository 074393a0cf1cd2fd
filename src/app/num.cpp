#include "app/num.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/fonts.h"
#include "app/gbk_codec.h"
#include "app/prompts.h"
#include "editor/editor_adapter.h"
#include "text/integer_text.h"

namespace kelpo {

TForm_num::TForm_num(EditorAdapter& editor, Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Edit_num(new QLineEdit(QStringLiteral("1"), this)),
      B_ok(new QPushButton(QStringLiteral("确定"), this)),
      B_cancle(new QPushButton(QStringLiteral("取消"), this)),
      m_editor(editor),
      m_prompts(prompts) {
    setObjectName(QStringLiteral("Form_num"));
    Edit_num->setObjectName(QStringLiteral("Edit_num"));
    B_ok->setObjectName(QStringLiteral("B_ok"));
    B_cancle->setObjectName(QStringLiteral("B_cancle"));
    setWindowTitle(QStringLiteral("转到下列行"));
    setFont(sans_serif_typeface(11));
    // 220 x 100 outside, under a frame of 4 pixels a side and a caption.
    setFixedSize(212, 66);
    Edit_num->setGeometry(16, 16, 89, 21);
    B_ok->setGeometry(128, 16, 73, 20);
    B_cancle->setGeometry(128, 40, 73, 20);
    for (QPushButton* b : {B_ok, B_cancle}) {
        b->setFont(song_typeface(12));
        // Neither button takes Enter: Enter belongs to the edit.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(Edit_num, B_ok);
    setTabOrder(B_ok, B_cancle);
    Edit_num->installEventFilter(this);
    connect(B_ok, &QPushButton::clicked, this, &TForm_num::B_okClick);
    connect(B_cancle, &QPushButton::clicked, this, &TForm_num::B_cancleClick);
}

void TForm_num::turn_to_line() {
    const auto row = row_of_line_number(GbkCodec::instance().encode(Edit_num->text()),
                                        m_editor.row_count());
    if (!row) {
        m_prompts.message(QStringLiteral("行数超过范围"));
        Edit_num->setText(QStringLiteral("1"));
        Edit_num->setFocus();
        Edit_num->selectAll();
        return;
    }
    accept();
    m_editor.set_caret(m_editor.row_start(*row));
}

bool TForm_num::Edit_numKeyDown(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    turn_to_line();
    return true;
}

void TForm_num::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The last text is offered again, selected, so that typing replaces it.
    Edit_num->setFocus();
    Edit_num->selectAll();
}

void TForm_num::keyPressEvent(QKeyEvent* event) {
    // B_cancle is no cancel button: Esc closes nothing.
    if (event->matches(QKeySequence::Cancel)) return;
    QDialog::keyPressEvent(event);
}

bool TForm_num::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_num && event->type() == QEvent::KeyPress)
        return Edit_numKeyDown(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

}  // namespace kelpo
