/*
 * Asks for a numeric password and keeps it for the command that showed the dialog. An event filter
 * watches the edit: a key press of Enter accepts, and a key release checks that the key was an
 * allowed one. accept_password parses the text and stores the number before closing, while Cancel
 * and the close box store 0. Each showing places the dialog afresh and empties the edit, but
 * leaves the marker box as it was.
 */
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
#include "text/bytes/integer_text.h"
#include "text/bytes/round.h"

namespace kelpo {

namespace {

// The virtual-key code a key event stands for; keypad digits have codes of their own.
int virtual_key_of_event(const QKeyEvent* e) {
    // Both 7 keys report Key_7; the keypad modifier tells them apart. The keypad's gives 96 + 7 =
    // 103, the main one goes on to virtual_key_of.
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

// 13 has to be in the set: the release of an Enter that was refused can still reach the edit, and
// would otherwise bring up the digits message and clear the text.
bool is_password_key(int vk) {
    return (vk >= 48 && vk <= 57) || (vk >= 96 && vk <= 105) || vk == 8 || vk == 46 || vk == 13 ||
           (vk >= 37 && vk <= 40);
}

PasswordDialog::PasswordDialog(Prompts& prompts, QWidget* main_window)
    : QDialog(main_window,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompts(prompts),
      m_main_window(main_window),
      m_prompt_label(new QLabel(QStringLiteral("请输入一个密码"), this)),
      m_password_edit(new QLineEdit(this)),
      m_ok_button(new QPushButton(QStringLiteral("确 定"), this)),
      m_cancel_button(new QPushButton(QStringLiteral("取 消"), this)),
      m_marker_box(new QCheckBox(QStringLiteral("添加标记符"), this)) {
    setObjectName(QStringLiteral("password"));
    setWindowTitle(QStringLiteral("password"));
    setModal(true);
    // 290 x 149 outside with a caption and a frame of 4 pixels a side.
    setFixedSize(282, 117);
    setFont(song_typeface(12));
    m_prompt_label->setGeometry(16, 8, 241, 41);
    m_prompt_label->setWordWrap(true);
    m_prompt_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_password_edit->setObjectName(QStringLiteral("Edit_passin"));
    m_password_edit->setGeometry(24, 56, 145, 28);
    m_password_edit->setFont(sans_serif_typeface(16));
    // Nine digits make at most 999999999, below the int32 limit of 2147483647, so a password of
    // digits cannot overflow. The limit also cuts pasted text.
    m_password_edit->setMaxLength(9);
    m_password_edit->setContextMenuPolicy(Qt::NoContextMenu);
    m_password_edit->installEventFilter(this);
    m_ok_button->setGeometry(192, 48, 65, 20);
    m_cancel_button->setGeometry(192, 72, 65, 20);
    m_marker_box->setGeometry(24, 96, 105, 17);
    // Neither button is a default: Enter acts through the edit or the focused button.
    for (QPushButton* b : {m_ok_button, m_cancel_button}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(m_password_edit, m_ok_button);
    setTabOrder(m_ok_button, m_cancel_button);
    setTabOrder(m_cancel_button, m_marker_box);
    connect(m_ok_button, &QPushButton::clicked, this, &PasswordDialog::accept_password);
    connect(m_cancel_button, &QPushButton::clicked, this, &PasswordDialog::cancel);
}

void PasswordDialog::set_texts(const QString& caption, const QString& prompt, const QString& marker_text) {
    setWindowTitle(caption);
    m_prompt_label->setText(prompt);
    m_marker_box->setText(marker_text);
}

bool PasswordDialog::marker() const { return m_marker_box->isChecked(); }
void PasswordDialog::set_marker(bool on) { m_marker_box->setChecked(on); }

void PasswordDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    prepare_showing();
}

void PasswordDialog::prepare_showing() {
    // Worked out at each showing, as the main window may have moved. Without a main window the
    // position is left alone and only the edit is prepared.
    if (m_main_window) {
        const QRect f = m_main_window->frameGeometry();
        place_frame(*this, {static_cast<int>(round_half_even(f.left() + f.width(), 2)),
                            static_cast<int>(round_half_even(f.top() + f.height(), 2))});
    }
    m_password_edit->clear();
    m_password_edit->setFocus();
}

// The handlers do not use up the event, so typed keys still reach the edit.
bool PasswordDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_password_edit) {
        if (e->type() == QEvent::KeyRelease) password_key_released(static_cast<QKeyEvent*>(e));
        if (e->type() == QEvent::KeyPress) password_key_pressed(static_cast<QKeyEvent*>(e));
    }
    return QDialog::eventFilter(watched, e);
}

// By the time of the release the character is already in the edit, so the whole text is cleared:
// after "12a" the 12 goes too. Releases from auto-repeat are skipped, so a held key brings one
// message and not a series.
void PasswordDialog::password_key_released(QKeyEvent* e) {
    if (e->isAutoRepeat() || is_password_key(virtual_key_of_event(e))) return;
    m_prompts.message(QStringLiteral("只能输入数字作为密码！"));
    m_password_edit->clear();
}

void PasswordDialog::password_key_pressed(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) accept_password();
}

void PasswordDialog::accept_password() {
    const QString text = m_password_edit->text();
    if (text.isEmpty()) {
        m_prompts.message(QStringLiteral("请输入密码！"));
        m_password_edit->setFocus();
        return;
    }
    // On failure the dialog stays open with the text unchanged, and m_password keeps its earlier
    // value.
    const auto value = parse_decimal_int32(QFile::encodeName(text).toStdString());
    if (!value) {
        m_prompts.error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return;
    }
    // Stored before accept(), whose signals may lead a listener to read password().
    m_password = *value;
    accept();
}

// A typed 0 accepted with OK also leaves 0 in m_password; only the dialog's result tells the two
// apart.
void PasswordDialog::cancel() {
    m_password = 0;
    reject();
}

// The close box counts as Cancel.
void PasswordDialog::closeEvent(QCloseEvent* e) {
    // QDialog's close handling calls reject() and not cancel(), so the password has to be zeroed
    // here as well.
    m_password = 0;
    QDialog::closeEvent(e);
}

void PasswordDialog::keyPressEvent(QKeyEvent* e) {
    // Escape closes nothing; Enter presses the focused button, as on a plain form.
    if (e->key() == Qt::Key_Escape) return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // With the focus in the edit the cast gives null and nothing happens, so an Enter already
        // handled by the event filter is not acted on twice.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
        // The base class is skipped because its Enter handling looks for a default button.
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace kelpo
