#pragma once
// The password dialog of the scramble commands: a numeric password of up to nine digits and
// the marker option. Results outlive each showing: the password and the marker option.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelpo {

class Prompts;

// Whether a key with this virtual-key code may be released in the password edit: the
// digits of the main keyboard and of the keypad, Backspace, Delete, Enter and the arrows.
bool is_password_key(int vk);

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // main_window places the dialog; prompts shows its messages.
    PasswordDialog(Prompts& prompts, QWidget* main_window);

    // The entered value on OK, 0 on Cancel or the close box; kept between showings.
    std::int32_t password() const { return m_password; }

    // Caption, prompt and check-box text of the command that shows the dialog.
    void set_texts(const QString& caption, const QString& prompt, const QString& marker_text);
    // The marker option, kept between showings; the command presets it before showing.
    bool marker() const;
    void set_marker(bool on);

    // OK: an empty text asks again; a text that is no integer shows the error and stays.
    void accept_password();

    // The widgets, for tests that type and click as the user does.
    QLabel* prompt_label() const { return m_prompt_label; }
    QLineEdit* password_edit() const { return m_password_edit; }
    QPushButton* ok_button() const { return m_ok_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }
    QCheckBox* marker_box() const { return m_marker_box; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void prepare_showing();
    void password_key_released(QKeyEvent* e);
    void password_key_pressed(QKeyEvent* e);
    void cancel();

    Prompts& m_prompts;
    QWidget* m_main_window;
    QLabel* m_prompt_label;
    QLineEdit* m_password_edit;
    QPushButton* m_ok_button;
    QPushButton* m_cancel_button;
    QCheckBox* m_marker_box;
    std::int32_t m_password = 0;
};

}  // namespace kelpo
