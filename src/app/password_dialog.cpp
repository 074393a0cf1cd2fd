#include "app/password_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/fonts.h"
#include "app/prompts.h"
#include "app/shortcut_value.h"
#include "app/window_frame.h"
#include "text/integer_text.h"
#include "text/round.h"

namespace kelpo {

namespace {

// The virtual-key code a key event stands for; keypad digits have codes of their own.
int virtual_key_of_event(const QKeyEvent* e) {
    const int key = e->key();
    if ((e->modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9)
        return 96 + (key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Shift: return 16;
        case Qt::Key_Control: return 17;
        case Qt::Key_Alt: return 18;
        default: return virtual_key_of(key);
    }
}

}  // namespace

bool is_password_key(int vk) {
    return (vk >= 48 && vk <= 57) || (vk >= 96 && vk <= 105) || vk == 8 || vk == 46 ||
           vk == 13 || (vk >= 37 && vk <= 40);
}

Tpassword::Tpassword(Prompts& prompts, QWidget* main_window)
    : QDialog(main_window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
      Label1(new QLabel(QStringLiteral("请输入一个密码"), this)),
      Edit_passin(new QLineEdit(this)),
      B_OK(new QPushButton(QStringLiteral("确 定"), this)),
      B_cancle(new QPushButton(QStringLiteral("取 消"), this)),
      CB_yes(new QCheckBox(QStringLiteral("添加标记符"), this)),
      m_prompts(prompts),
      m_main_window(main_window) {
    setObjectName(QStringLiteral("password"));
    setWindowTitle(QStringLiteral("password"));
    setModal(true);
    // 290 x 149 outside with a caption and a frame of 4 pixels a side.
    setFixedSize(282, 117);
    setFont(song_typeface(12));
    Label1->setGeometry(16, 8, 241, 41);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Edit_passin->setObjectName(QStringLiteral("Edit_passin"));
    Edit_passin->setGeometry(24, 56, 145, 28);
    Edit_passin->setFont(sans_serif_typeface(16));
    Edit_passin->setMaxLength(9);
    Edit_passin->setContextMenuPolicy(Qt::NoContextMenu);
    Edit_passin->installEventFilter(this);
    B_OK->setGeometry(192, 48, 65, 20);
    B_cancle->setGeometry(192, 72, 65, 20);
    CB_yes->setGeometry(24, 96, 105, 17);
    // Neither button is a default: Enter acts through the edit or the focused button.
    for (QPushButton* b : {B_OK, B_cancle}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(Edit_passin, B_OK);
    setTabOrder(B_OK, B_cancle);
    setTabOrder(B_cancle, CB_yes);
    connect(B_OK, &QPushButton::clicked, this, &Tpassword::password_OK);
    connect(B_cancle, &QPushButton::clicked, this, &Tpassword::B_cancleClick);
}

void Tpassword::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void Tpassword::FormShow() {
    if (m_main_window) {
        const QRect f = m_main_window->frameGeometry();
        place_frame(*this, {static_cast<int>(round_half_even(f.left() + f.width(), 2)),
                            static_cast<int>(round_half_even(f.top() + f.height(), 2))});
    }
    Edit_passin->clear();
    Edit_passin->setFocus();
}

bool Tpassword::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Edit_passin) {
        if (e->type() == QEvent::KeyRelease) Edit_passinKeyUp(static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::KeyPress) Edit_passinKeyDown(static_cast<QKeyEvent*>(e));
    }
    return QDialog::eventFilter(watched, e);
}

void Tpassword::Edit_passinKeyUp(QKeyEvent* e) {
    if (e->isAutoRepeat() || is_password_key(virtual_key_of_event(e))) return;
    m_prompts.message(QStringLiteral("只能输入数字作为密码！"));
    Edit_passin->clear();
}

void Tpassword::Edit_passinKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) password_OK();
}

void Tpassword::password_OK() {
    const QString text = Edit_passin->text();
    if (text.isEmpty()) {
        m_prompts.message(QStringLiteral("请输入密码！"));
        Edit_passin->setFocus();
        return;
    }
    const auto value = parse_decimal_int32(QFile::encodeName(text).toStdString());
    if (!value) {
        m_prompts.error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return;
    }
    pass_num = *value;
    accept();
}

void Tpassword::B_cancleClick() {
    pass_num = 0;
    reject();
}

// The close box counts as Cancel.
void Tpassword::closeEvent(QCloseEvent* e) {
    pass_num = 0;
    QDialog::closeEvent(e);
}

void Tpassword::keyPressEvent(QKeyEvent* e) {
    // Escape closes nothing; Enter presses the focused button, as on a plain form.
    if (e->key() == Qt::Key_Escape) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kelpo
