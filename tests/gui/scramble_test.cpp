// The password dialog and the four scramble commands as a person uses them.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/password_dialog.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "password_answers.h"
#include "window_fixture.h"

using kelpo::Bytes;
using kelpo::MainWindow;
using kelpo::PasswordDialog;

// Runs the scramble commands through their menu items and answers the password dialog the way a
// user would, then checks the dialog's state, the editor's bytes, the backup and the word wrap.
// run_with_dialog takes a function that acts on the dialog while it is up, and the tests copy what
// they need out of it through captured references. Comparisons are mostly made after the dialog is
// gone, since a failing QCOMPARE inside a lambda returns only from the lambda. The round trips
// need the same password both ways.
class ScrambleTest : public QObject, protected WindowFixture {
    Q_OBJECT

    PasswordDialog& dialog() { return *m_window->password_dialog(); }

    void run_with_dialog(const char* item, const std::function<void(PasswordDialog&)>& answer) {
        password_answers::run_with_dialog(window(), item, answer);
    }
    static void type_password(PasswordDialog& d, const char* digits) {
        password_answers::type_password(d, digits);
    }
    // Leaves the marker box as the command preset it, so a scramble run this way adds markers.
    void run_with_password(const char* item, const char* digits) {
        run_with_dialog(item, [digits](PasswordDialog& d) { type_password(d, digits); });
    }

private slots:
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    // The dialog's corner is half of the main frame's far corner, on each axis: (244 + 696) / 2 =
    // 470 and (163 + 480) / 2 = 321.5.
    void dialog_opens_halfway_to_the_main_windows_far_corner() {
        // A frame of 696 x 480 at (244, 163), whatever the platform's frame margins are.
        const QSize margins = window().frameGeometry().size() - window().geometry().size();
        // resize sets the size without the frame, so the margins are taken off to make the frame
        // itself 696 x 480.
        window().resize(QSize(696, 480) - margins);
        window().move(244, 163);
        // A window system may apply the move and the size later, so this waits until both hold.
        QTRY_COMPARE(window().frameGeometry(), QRect(244, 163, 696, 480));
        QPoint at;
        run_with_dialog("N_break_list", [&](PasswordDialog& d) { at = d.pos(); });
        QCOMPARE(at, QPoint(470, 322));  // 643 / 2.0 = 321.5 goes to the even 322
    }

    // The two scramble commands share one set of texts and the two unscramble commands another.
    // The strings are copied while the dialog shows them, because the next command sets them anew.
    void dialog_texts_per_command() {
        const QString scramble_prompt =
            QStringLiteral("密码必须为数字,请牢记密码，否则文章无法复原.    (建议设密码前先存盘)");
        const QString unscramble_prompt = QStringLiteral("请输入解压密码,请确保密码正确，否则文章无法复原。");
        struct Case {
            const char* item;
            QString caption, prompt, box;
            bool checked;  // an empty editor has no marked rows to preset an unscramble's box
        } cases[] = {
            {"N_break_list", QStringLiteral("设定加密密码"), scramble_prompt, QStringLiteral("加入标记符"),
             true},
            {"N_break_array", QStringLiteral("设定加密密码"), scramble_prompt, QStringLiteral("加入标记符"),
             true},
            {"N_unbreak_list", QStringLiteral("输入加密密码"), unscramble_prompt,
             QStringLiteral("检验标记符"), false},
            {"N_unbreak_array", QStringLiteral("输入加密密码"), unscramble_prompt,
             QStringLiteral("检验标记符"), false},
        };
        for (const auto& c : cases) {
            QString caption, prompt, box;
            bool checked = false;
            run_with_dialog(c.item, [&](PasswordDialog& d) {
                caption = d.windowTitle();
                prompt = d.prompt_label()->text();
                box = d.marker_box()->text();
                checked = d.marker_box()->isChecked();
            });
            QCOMPARE(caption, c.caption);
            QCOMPARE(prompt, c.prompt);
            QCOMPARE(box, c.box);
            QVERIFY2(checked == c.checked, c.item);
        }
    }

    // A key outside the allowed ones empties the whole edit and shows one message, so "12a" leaves
    // nothing rather than "12". The dialog has to stay open in every case.
    void key_filter_wipes_the_edit_on_any_other_key() {
        struct Case {
            const char* name;
            std::function<void(QLineEdit*)> keys;
            QString left;
            int messages;
        } cases[] = {
            {"digits", [](QLineEdit* e) { QTest::keyClicks(e, "0123"); }, "0123", 0},
            {"keypad digits",
             [](QLineEdit* e) {
                 QTest::keyClick(e, Qt::Key_7, Qt::KeypadModifier);
                 QTest::keyClick(e, Qt::Key_8, Qt::KeypadModifier);
             },
             "78", 0},
            {"arrows, backspace, delete",
             [](QLineEdit* e) {
                 // This ends empty by plain editing, with no message: Left puts the caret between
                 // 1 and 2, Backspace takes the 1 and Delete the 2.
                 QTest::keyClicks(e, "12");
                 QTest::keyClick(e, Qt::Key_Left);
                 QTest::keyClick(e, Qt::Key_Backspace);
                 QTest::keyClick(e, Qt::Key_Delete);
                 QTest::keyClick(e, Qt::Key_Right);
             },
             "", 0},
            {"a letter", [](QLineEdit* e) { QTest::keyClicks(e, "12a"); }, "", 1},
            {"shift alone",
             [](QLineEdit* e) {
                 // A modifier pressed by itself counts as a wrong key too and costs the digits
                 // already typed.
                 QTest::keyClicks(e, "12");
                 QTest::keyClick(e, Qt::Key_Shift);
             },
             "", 1},
            {"escape",
             [](QLineEdit* e) {
                 // Escape in the edit is treated like a letter: it wipes the entry and does not
                 // close the dialog.
                 QTest::keyClicks(e, "5");
                 QTest::keyClick(e, Qt::Key_Escape);
             },
             "", 1},
            {"a tenth digit", [](QLineEdit* e) { QTest::keyClicks(e, "1234567890"); }, "123456789", 0},
        };
        for (const auto& c : cases) {
            // The boxes of the previous case would otherwise be counted again.
            m_prompts.shown.clear();
            QString left;
            bool still_open = false;
            run_with_dialog("N_break_list", [&](PasswordDialog& d) {
                c.keys(d.password_edit());
                left = d.password_edit()->text();
                still_open = d.isVisible();
            });
            QVERIFY2(left == c.left, c.name);
            QVERIFY2(still_open, c.name);
            QVERIFY2(m_prompts.count("message") == c.messages, c.name);
            if (c.messages) QCOMPARE(m_prompts.shown[0].text, QStringLiteral("只能输入数字作为密码！"));
        }
        // With no context menu, the mouse offers no Paste that would get around the key filter.
        QCOMPARE(dialog().password_edit()->contextMenuPolicy(), Qt::NoContextMenu);
    }

    // An accepted number becomes the password and closes the dialog. A rejected entry shows one
    // box, leaves the dialog open and keeps the password at 5. Cancel and the close box set the
    // password to 0, the same value that the entry "000" gives.
    void ok_cancel_and_close_box() {
        struct Case {
            const char* name;
            std::function<void(PasswordDialog&)> act;
            int password;
            bool closed;
            QString box;  // kind:text of the one box expected, or empty
        } cases[] = {
            {"enter", [](PasswordDialog& d) { type_password(d, "0042"); }, 42, true, ""},
            {"ok button",
             [](PasswordDialog& d) {
                 QTest::keyClicks(d.password_edit(), "7");
                 QTest::mouseClick(d.ok_button(), Qt::LeftButton);
             },
             7, true, ""},
            {"zeros", [](PasswordDialog& d) { type_password(d, "000"); }, 0, true, ""},
            {"empty", [](PasswordDialog& d) { QTest::keyClick(d.password_edit(), Qt::Key_Return); }, 5, false,
             "message:请输入密码！"},
            {"no integer",
             [](PasswordDialog& d) {
                 // setText does not pass through the key filter, so the number conversion gets to
                 // see text that could not be typed.
                 d.password_edit()->setText("12a");
                 d.accept_password();
             },
             5, false, "error:'12a' is not a valid integer value"},
            // Decimal only: hexadecimal forms are no integer here (go to line takes them).
            {"dollar hexadecimal",
             [](PasswordDialog& d) {
                 d.password_edit()->setText("$3");
                 d.accept_password();
             },
             5, false, "error:'$3' is not a valid integer value"},
            {"0x hexadecimal",
             [](PasswordDialog& d) {
                 d.password_edit()->setText("0x3");
                 // Sent with Enter instead of a direct call, to show that the key leads to the
                 // same check.
                 QTest::keyClick(d.password_edit(), Qt::Key_Return);
             },
             5, false, "error:'0x3' is not a valid integer value"},
            {"signed",
             [](PasswordDialog& d) {
                 // A sign is accepted by the conversion, although the key filter takes only
                 // digits.
                 d.password_edit()->setText("+8");
                 d.accept_password();
             },
             8, true, ""},
            {"cancel", [](PasswordDialog& d) { QTest::mouseClick(d.cancel_button(), Qt::LeftButton); }, 0,
             true, ""},
            {"enter on cancel",
             [](PasswordDialog& d) {
                 // Enter on the focused Cancel button must cancel, not accept as it does in the
                 // edit.
                 d.cancel_button()->setFocus();
                 QTest::keyClick(d.cancel_button(), Qt::Key_Return);
             },
             0, true, ""},
            {"close box", [](PasswordDialog& d) { d.close(); }, 0, true, ""},
        };
        for (const auto& c : cases) {
            m_prompts.shown.clear();
            // A last password of 5, which only an accepted entry replaces.
            dialog().password_edit()->setText("5");
            // Called directly on the dialog before the menu item opens it, so each case starts
            // from a password that differs from its accepted results.
            dialog().accept_password();
            bool closed = false;
            run_with_dialog("N_break_array", [&](PasswordDialog& d) {
                c.act(d);
                // Read inside the callback, right after the action, while the state still comes
                // from the action alone.
                closed = !d.isVisible();
            });
            QVERIFY2(dialog().password() == c.password, c.name);
            QVERIFY2(closed == c.closed, c.name);
            if (c.box.isEmpty()) {
                QVERIFY2(m_prompts.shown.isEmpty(), c.name);
            } else {
                QVERIFY2(m_prompts.shown.size() == 1, c.name);
                QCOMPARE(m_prompts.shown[0].kind + ":" + m_prompts.shown[0].text, c.box);
            }
        }
    }

    // The key goes to the dialog itself here, not to the edit, so it does not meet the edit's key
    // filter first.
    void escape_closes_nothing() {
        bool open = false;
        run_with_dialog("N_break_list", [&](PasswordDialog& d) {
            QTest::keyClick(&d, Qt::Key_Escape);
            open = d.isVisible();
        });
        QVERIFY(open);
    }

    // The round trip gives back the padded rows: 9 bytes become 10 and 3 become 4, while the empty
    // row stays empty. The backup must hold the text from before the scramble.
    void column_scramble_and_unscramble_give_the_text_back() {
        window().toggle_word_wrap();  // rows are hard lines
        const Bytes text = "\xD6\xD0\xCE\xC4\xD7\xD6"
                           "abc\r\n\r\nx\xD6\xD0\r\n";
        window().editor().load_text(text);
        run_with_password("N_break_list", "31415");
        const Bytes scrambled = window().editor().text();
        QVERIFY(scrambled != text);
        QVERIFY(window().is_modified());
        QCOMPARE(window().backup().text(), text);
        bool preset = false;
        run_with_dialog("N_unbreak_list", [&](PasswordDialog& d) {
            // Read before the password is typed, since that closes the dialog.
            preset = d.marker_box()->isChecked();
            type_password(d, "31415");
        });
        QVERIFY(preset);  // every row carries a marker
        // pad_wide's alignment spaces stay: "中文字abc" gains one at its end, "x中" one inside.
        QCOMPARE(window().editor().text(), Bytes("\xD6\xD0\xCE\xC4\xD7\xD6"
                                                 "abc \r\n\r\nx \xD6\xD0\r\n"));
        QVERIFY(m_prompts.shown.isEmpty());
        // Each command is one undo step.
        QTest::keyClick(window().memo(), Qt::Key_Z, Qt::ControlModifier);
        // One Ctrl+Z takes back the unscramble only, so the scrambled text returns and not the
        // original.
        QCOMPARE(window().editor().text(), scrambled);
    }

    // Rows are only put in another order and are not padded, so the text comes back byte for byte.
    void row_scramble_round_trip_and_restore() {
        window().toggle_word_wrap();
        const Bytes text = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
        window().editor().load_text(text);
        run_with_password("N_break_array", "2");
        QVERIFY(window().editor().text() != text);
        window().restore_before_reshape();
        QCOMPARE(window().editor().text(), text);
        // Restore swaps the text with the backup. The first call brought the original back, and
        // this one returns the scrambled text for the unscramble below.
        window().restore_before_reshape();
        run_with_password("N_unbreak_array", "2");
        QCOMPARE(window().editor().text(), text);
    }

    // The backup stays empty as well: a cancelled command must not store the text it would have
    // changed.
    void cancel_changes_nothing() {
        window().editor().load_text("keep");
        window().set_modified(false);
        run_with_dialog("N_break_list", [](PasswordDialog& d) { d.cancel_button()->click(); });
        QCOMPARE(window().editor().text(), Bytes("keep"));
        QVERIFY(!window().is_modified());
        QCOMPARE(window().backup().text(), Bytes());
    }

    // A scrambled row takes one more byte for its marker. 40 becomes 41 and fits the limit of 42;
    // 42 becomes 43 and does not. The limit itself is 42.5 rounded to the even 42.
    void a_scrambled_row_wider_than_the_editor_switches_word_wrap_off() {
        struct Case {
            std::size_t row_bytes;  // even: a scrambled row of row_bytes + 1 with its marker
            bool wrap_after;
        } cases[] = {{40, true}, {42, false}};  // limit Round(680 / 16.0) = 42
        for (const auto& c : cases) {
            init();
            window().editor().load_text(Bytes(c.row_bytes, 'a'));
            run_with_password("N_break_list", "9");
            QCOMPARE(window().editor().word_wrap(), c.wrap_after);
            // The editor, the menu's check mark and the scroll bar must agree, as the bar is shown
            // only with wrap off.
            QCOMPARE(window().menu_item("word_wrap")->isChecked(), c.wrap_after);
            QCOMPARE(window().memo()->horizontalScrollBarPolicy(),
                     c.wrap_after ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
            cleanup();
        }
        init();
    }

    // A marker is a last byte equal to the row's length less one: "ab" plus the byte 2 has length
    // 3 and passes, while "ab" ends in 98 where 1 would be needed. Rows are numbered from 1 and
    // right-aligned to ten places in the message.
    void unmarked_rows_are_listed_after_a_column_unscramble() {
        window().toggle_word_wrap();
        // Row 3 ends in its length less one (a marker); rows 1, 2 and 4 do not.
        window().editor().load_text("ab\r\ncd\r\nab\x02\r\nef\r\n");
        run_with_password("N_unbreak_list", "3");
        QCOMPARE(m_prompts.count("message"), 1);
        QCOMPARE(m_prompts.shown[0].text,
                 QStringLiteral("还原出错行：\n         1\n         2\n         4\n"));
    }
};

QTEST_MAIN(ScrambleTest)
#include "scramble_test.moc"
