#pragma once
// Runs a scramble command of a window and answers its password dialog once it shows.

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/password_dialog.h"
#include "app/vela_pad.h"

namespace password_answers {

// answer acts on the dialog; a dialog still open afterwards is cancelled, so no test hangs.
inline void run_with_dialog(kelpo::MainWindow& window, const char* item,
                            const std::function<void(kelpo::PasswordDialog&)>& answer) {
    kelpo::PasswordDialog& dialog = *window.password_dialog();
    QTimer::singleShot(0, &window, [&dialog, answer] {
        QTRY_VERIFY(dialog.isVisible());
        answer(dialog);
        if (dialog.isVisible()) dialog.reject();
    });
    window.menu_item(item)->trigger();
}

inline void type_password(kelpo::PasswordDialog& d, const char* digits) {
    QTest::keyClicks(d.password_edit(), digits);
    QTest::keyClick(d.password_edit(), Qt::Key_Return);
}

}  // namespace password_answers
