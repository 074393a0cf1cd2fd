#pragma once
// The password dialog of the scramble commands: a numeric password of up to nine digits and
// the marker option. Results outlive each showing: pass_num and the state of CB_yes.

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
bool is_password_key(int virtual_key);

class Tpassword : public QDialog {
    Q_OBJECT
public:
    // main_window places the dialog; prompts shows its messages.
    Tpassword(Prompts& prompts, QWidget* main_window);

    // The entered value on OK, 0 on Cancel or the close box; kept between showings.
    std::int32_t pass_num = 0;

    // OK: an empty text asks again; a text that is no integer shows the error and stays.
    void password_OK();

    QLabel* Label1;
    QLineEdit* Edit_passin;
    QPushButton* B_OK;
    QPushButton* B_cancle;
    QCheckBox* CB_yes;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void Edit_passinKeyUp(QKeyEvent* e);
    void Edit_passinKeyDown(QKeyEvent* e);
    void B_cancleClick();

    Prompts& m_prompts;
    QWidget* m_main_window;
};

}  // namespace kelpo
