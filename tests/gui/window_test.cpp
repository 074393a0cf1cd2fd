// The main window as a person uses it: menu, keys, status bar, change tracking, restore.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/gbk_codec.h"
#include "app/memo_search.h"
#include "app/num.h"
#include "app/password_dialog.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "editor/wrap.h"
#include "window_fixture.h"

using kelpo::Bytes;
using kelpo::MainWindow;

// Operates a shown window through key events, menu actions and direct calls, then compares the
// editor's bytes, the change flag, the undo history and the backup. Each test gets its own window
// from init(), with the focus in the editor, and cleanup() lets it go. Keys are sent to the editor
// widget, yet many belong to menu commands, so a key test also covers the way from the editor to
// the menu. The last tests deal with display rows: the layout is compared with a second
// calculation, and restoring must not turn soft wraps into real breaks.
class WindowTest : public QObject, protected WindowFixture {
    Q_OBJECT

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The cast selects QTest's Qt::Key overload. A plain int would convert to char and send
        // some other key.
        QTest::keyClick(memo(), static_cast<Qt::Key>(key), mods);
    }

private slots:
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    void menu_captions_and_shortcuts() {
        struct Row {
            const char* menu;
            // object name|caption|shortcut, as automation and the user see them; "-" a separator
            QStringList items;
        };
        // Captions are compared whole, blanks included: the one at the end of "横读变竖读 " counts, and
        // so does its absence in "退出(&X)". Menus and items must also come in this order.
        const Row rows[] = {
            {"文件 (&F)",
             {"n_new|新建 (&N)|Ctrl+N", "n_open|打开 (&O)|Ctrl+O", "n_quitsave|保存 (&S)|Ctrl+S",
              "n_save|另存为 (&A)|", "-", "n_print|打印 (&P)|Ctrl+P", "-", "n_exit|退出(&X)|"}},
            {"编辑 (&E)",
             {"N_undo|撤销 (&U)|Ctrl+Z", "-", "N_cut|剪切 (&T)|Ctrl+X", "N_copy|复制 (&C)|Ctrl+C",
              "N_paste|粘贴 (&P)|Ctrl+V", "N_delect|删除 (&L)|Del", "-", "N_search|查找 (&F)|Ctrl+F",
              "N_next|查找下一个(&N)|F3", "N_replace|替换 (&R)|Ctrl+H", "N_turnto|转到(&G)|Ctrl+G", "-",
              "N_selectall|全选 (&A)|Ctrl+A"}},
            {"格式 (&0)", {"word_wrap|自动换行(&W)|", "N1|字体 (&F)|"}},
            {"特别处理 (&X)",
             {"n_h2v_txt|横读变竖读 |", "n_v2h_txt|竖读变横读|", "n_mirr_txt|左右置换 |", "-",
              "n_add_empty_line|加空行|", "n_add_empty_list|加空列|", "n_dec_empty_line|去空行|",
              "n_dec_empty_space|去空格|", "-", "n_undo_txt|恢复特别处理|"}},
            {"文本加密(&m)",
             {"N_break_list|列序加密|", "N_break_array|行序加密|", "-", "N_unbreak_list|列序解密|",
              "N_unbreak_array|行序解密|"}},
            {"关于 (&H)",
             {"n_homepage|访问主页|F2", "n_my_email|给我Email|F11", "-", "n_about|(&A) 关于|F1",
              "n_update|关于加密解密|"}},
        };
        const QList<QAction*> top = window().menuBar()->actions();
        QCOMPARE(top.size(), int(std::size(rows)));
        for (int m = 0; m < top.size(); ++m) {
            QCOMPARE(top[m]->text(), QString::fromUtf8(rows[m].menu));
            const QList<QAction*> items = top[m]->menu()->actions();
            // The sizes must agree before the loop, which uses one index for both lists.
            QCOMPARE(items.size(), rows[m].items.size());
            for (int i = 0; i < items.size(); ++i) {
                if (rows[m].items[i] == "-") {
                    QVERIFY(items[i]->isSeparator());
                    continue;
                }
                // split() keeps empty parts, so "n_save|另存为 (&A)|" still gives three. The empty
                // third makes an empty key sequence, equal to that of an action without a
                // shortcut.
                const QStringList f = rows[m].items[i].split('|');
                QCOMPARE(items[i]->objectName(), f[0]);
                QCOMPARE(items[i]->text(), f[1]);
                QCOMPARE(items[i]->shortcut(), QKeySequence(f[2]));
                QVERIFY(items[i]->isEnabled());
                // Word wrap is on in a fresh window, so its item is the one that starts checked.
                QCOMPARE(items[i]->isChecked(), f[0] == "word_wrap");
            }
        }
        const char* tagged[] = {"N_break_list", "N_break_array", "N_unbreak_list", "N_unbreak_array"};
        // The four cipher items carry the numbers 1 to 4 in the order of this array: both
        // encrypting commands, then both decrypting ones. Rearranging the array changes the
        // expected numbers.
        for (int t = 0; t < 4; ++t) QCOMPARE(window().menu_item(tagged[t])->data().toInt(), t + 1);
    }

    // Automation finds the window's parts by the object names the design gives them.
    void parts_keep_their_object_names() {
        QCOMPARE(window().objectName(), QStringLiteral("Vela_pad"));
        // QCOMPARE needs both sides to have the same type, hence the casts to a common base class
        // here and below.
        QCOMPARE(window().findChild<QWidget*>(QStringLiteral("source_memo")), static_cast<QWidget*>(memo()));
        QCOMPARE(window().findChild<QWidget*>(QStringLiteral("StatusBar1")),
                 static_cast<QWidget*>(window().status_bar()));
        QCOMPARE(window().findChild<QWidget*>(QStringLiteral("MainMenu1")),
                 static_cast<QWidget*>(window().menuBar()));
        QCOMPARE(window().findChild<QObject*>(QStringLiteral("MemoSearch1")),
                 static_cast<QObject*>(window().memo_search()));
        // The dialogs are found although nothing has opened them yet, so they must exist as
        // children of the window from the start.
        auto* password = window().findChild<QDialog*>(QStringLiteral("password"));
        QCOMPARE(password, static_cast<QDialog*>(window().password_dialog()));
        QVERIFY(password->findChild<QLineEdit*>(QStringLiteral("Edit_passin")));
        auto* go_to = window().findChild<QDialog*>(QStringLiteral("Form_num"));
        QCOMPARE(go_to, static_cast<QDialog*>(window().go_to_line_dialog()));
        for (const char* name : {"Edit_num", "B_ok", "B_cancle"})
            QVERIFY2(go_to->findChild<QWidget*>(QString::fromLatin1(name)), name);
    }

    void window_editor_and_status_bar_at_start() {
        QCOMPARE(memo()->width(), 688);
        // The view and the editor adapter must report the same width, since rows are wrapped to
        // it.
        QCOMPARE(window().editor().width(), 688);
        QVERIFY(window().editor().word_wrap());
        QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const QStringList texts = {"↓", "◎", "◇", "Ф", "回", "新文件.txt"};
        const int widths[] = {25, 25, 25, 25, 25, 250};
        kelpo::StatusPanels* bar = window().status_bar();
        // panel_count() covers the five quick buttons and the path. The encoding and the caret's
        // place, which the accessible tree also lists, are not among these six.
        QCOMPARE(bar->panel_count(), 6);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(bar->panel_text(i), texts[i]);
            QCOMPARE(bar->panel_width(i), widths[i]);
        }
    }

    void tab_inserts_a_tab() {
        QTest::keyClicks(memo(), "a");
        press(Qt::Key_Tab);
        QCOMPARE(window().editor().text(), Bytes("a\t"));
        // Qt normally uses Tab to move the focus to another widget, so the focus is checked as
        // well as the text.
        QCOMPARE(QApplication::focusWidget(), memo());
    }

    void menu_keys_run_the_menu_commands_not_the_editor() {
        QTest::keyClicks(memo(), "abc");
        struct Case {
            const char* item;
            int key;
            Qt::KeyboardModifiers mods;
        } cases[] = {
            {"N_selectall", Qt::Key_A, Qt::ControlModifier}, {"N_copy", Qt::Key_C, Qt::ControlModifier},
            {"N_cut", Qt::Key_X, Qt::ControlModifier},       {"N_paste", Qt::Key_V, Qt::ControlModifier},
            {"N_undo", Qt::Key_Z, Qt::ControlModifier},      {"N_delect", Qt::Key_Delete, Qt::NoModifier},
            {"N_search", Qt::Key_F, Qt::ControlModifier},    {"N_next", Qt::Key_F3, Qt::NoModifier},
            {"N_replace", Qt::Key_H, Qt::ControlModifier},   {"n_new", Qt::Key_N, Qt::ControlModifier},
        };
        // The cases share one window and run in order: selecting all first gives copy and cut
        // something to work on, and cut fills the clipboard for paste.
        for (const auto& c : cases) {
            QSignalSpy spy(window().menu_item(c.item), &QAction::triggered);
            press(c.key, c.mods);
            // A count of 0 would mean that the editor kept the key for itself, 2 that the command
            // ran twice.
            QCOMPARE(spy.count(), 1);
        }
    }

    // Alt with a letter is for the menu: the editor types nothing, mnemonic or not; AltGr,
    // which holds no Alt, types its character.
    void keys_with_alt_type_nothing() {
        // The text is given separately from the key because a keyboard may produce something else:
        // AltGr with Q yields "@" here. R and 1 are not among the top menus' mnemonics (F, E, 0,
        // X, M, H), so no menu opens in place of typing.
        struct Case {
            const char* name;
            Qt::Key key;
            QString text;  // what the keyboard gives for the key
            Qt::KeyboardModifiers mods;
            Bytes typed;
        } cases[] = {
            {"alt letter", Qt::Key_R, "r", Qt::AltModifier, ""},
            {"alt shift letter", Qt::Key_R, "R", Qt::AltModifier | Qt::ShiftModifier, ""},
            {"alt digit", Qt::Key_1, "1", Qt::AltModifier, ""},
            {"alt space", Qt::Key_Space, " ", Qt::AltModifier, ""},
            {"ctrl alt letter", Qt::Key_R, "r", Qt::AltModifier | Qt::ControlModifier, ""},
            {"altgr", Qt::Key_Q, "@", Qt::GroupSwitchModifier, "@"},
            {"plain letter", Qt::Key_R, "r", Qt::NoModifier, "r"},
        };
        for (const auto& c : cases) {
            window().editor().load_text("ab");
            // With the caret between a and b, a typed character shows up in the middle: the plain
            // letter gives "arb", a key that types nothing leaves "ab".
            window().editor().set_caret(1);
            QTest::sendKeyEvent(QTest::Click, memo(), c.key, c.text, c.mods);
            QVERIFY2(window().editor().text() == "a" + c.typed + "b", c.name);
        }
    }

    void del_without_a_selection_deletes_nothing() {
        QTest::keyClicks(memo(), "abc");
        press(Qt::Key_Home);
        // The caret stands before "abc", where an ordinary text field would delete the a. Here Del
        // is a menu command that acts on a selection only; once a is selected, it goes.
        press(Qt::Key_Delete);
        QCOMPARE(window().editor().text(), Bytes("abc"));
        press(Qt::Key_Right, Qt::ShiftModifier);
        press(Qt::Key_Delete);
        QCOMPARE(window().editor().text(), Bytes("bc"));
    }

    void undo_cut_paste_through_the_menu_keys() {
        QTest::keyClicks(memo(), "hello");
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes("hello"));
        // Cut and paste are separate steps: one undo takes back the paste alone and leaves the
        // text empty, as it was after the cut.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes());
    }

    // A load starts a new history even when the bytes are those already in the editor.
    void a_load_of_the_same_text_forgets_the_old_edits() {
        QTemporaryDir dir;
        const QString same = dir.filePath("same.txt");
        QFile file(same);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("same") == 4);
        // Closing flushes the buffered bytes to disk, so that the window later reads the complete
        // file.
        file.close();
        // typed is put into the editor just before the load and equals what the load brings, so
        // the text does not change and only the history can show that a load took place.
        struct Case {
            const char* name;
            Bytes typed;
            std::function<void(MainWindow&)> load;
        } cases[] = {
            {"new after emptying", "", [](MainWindow& w) { w.menu_item("n_new")->trigger(); }},
            {"open of a file with the same bytes", "same",
             [&](MainWindow& w) {
                 m_prompts.paths.push_back(same);
                 w.menu_item("n_open")->trigger();
             }},
        };
        for (const auto& c : cases) {
            window().editor().load_text("old text");
            press(Qt::Key_End);
            QTest::keyClicks(memo(), " edited");
            press(Qt::Key_A, Qt::ControlModifier);
            // By now the history holds the appended " edited" and this replacement, so can_undo()
            // would stay true if the load kept it.
            window().editor().replace_selection(c.typed);
            // The flag is lowered so that the load has no changes to ask about, and so that the
            // check at the end means something: an undo that altered the text would raise it
            // again.
            window().set_modified(false);
            c.load(window());
            QVERIFY2(window().editor().text() == c.typed, c.name);
            QVERIFY2(!window().editor().can_undo(), c.name);
            press(Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(window().editor().text() == c.typed, c.name);
            QVERIFY2(!window().is_modified(), c.name);
        }
    }

    void pasted_line_breaks_become_cr_lf() {
        // All three kinds of break occur: the \r\n pair must stay a single break, while the lone
        // \r and the lone \n each become \r\n.
        QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc\nd"));
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes("a\r\nb\r\nc\r\nd"));
    }

    void change_flag_follows_text_changes_only() {
        QVERIFY(!window().is_modified());
        window().toggle_word_wrap();
        window().toggle_word_wrap();
        memo()->setFont(QFont(QStringLiteral("Monospace"), 20));
        window().editor().select_all();
        window().copy();
        QVERIFY(!window().is_modified());
        QTest::keyClicks(memo(), "x");
        QVERIFY(window().is_modified());
        // The flag is lowered while the x is still in the text. The undo then brings back the
        // original empty text, yet the flag rises: it records that a change happened and does not
        // compare with an earlier state.
        window().set_modified(false);
        press(Qt::Key_Z, Qt::ControlModifier);  // undo changes the text too
        QVERIFY(window().is_modified());
    }

    void word_wrap_toggle_keeps_check_mark_and_scroll_bars_in_step() {
        QAction* item = window().menu_item("word_wrap");
        item->trigger();
        QVERIFY(!window().editor().word_wrap());
        QVERIFY(!item->isChecked());
        // Without wrapping, a line can run past the right edge, so the horizontal scroll bar is
        // there; with wrapping it goes away. The check mark, the editor's mode and the scroll bar
        // must change together in both directions.
        QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        item->trigger();
        QVERIFY(window().editor().word_wrap());
        QVERIFY(item->isChecked());
        QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void restore_swaps_with_the_backup_and_is_one_undo_step() {
        window().editor().load_text("typed\r\ntext");
        // The backup is empty at first, so the swap empties the editor. The backup holds lines
        // that each end in a break, which is why "text" comes back with a \r\n it did not have.
        window().menu_item("n_undo_txt")->trigger();
        QCOMPARE(window().editor().text(), Bytes());
        QCOMPARE(window().backup().text(), Bytes("typed\r\ntext\r\n"));
        QVERIFY(window().is_modified());
        window().menu_item("n_undo_txt")->trigger();
        QCOMPARE(window().editor().text(), Bytes("typed\r\ntext\r\n"));
        QCOMPARE(window().backup().text(), Bytes());
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes());
        // Each restore is one step, so two undos go back through both. This one returns the bytes
        // as first loaded, without the added break.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), Bytes("typed\r\ntext"));
    }

    // The display rows of each hard line as the view's wrap lays them out over its font's
    // widths, line by line.
    QStringList laid_out_rows(const Bytes& text) {
        QStringList expected;
        const auto& codec = kelpo::GbkCodec::instance();
        const kelpo::ByteLines lines = kelpo::ByteLines::from_text(Bytes(text));
        for (kelpo::RowIndex i = 0; i < lines.rows(); ++i) {
            const Bytes line(lines.row(i));
            const auto starts =
                kelpo::wrap_row_starts(line, memo()->wrap_room(), memo()->advances().widths());
            for (std::size_t k = 0; k < starts.size(); ++k) {
                // starts holds the offset at which each row begins, and a row ends where the next
                // one starts, the last at the end of the line. For a line of 100 bytes with starts
                // 0 and 60, the rows are bytes 0 to 59 and 60 to 99.
                const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : line.size();
                expected << codec.decode(line.substr(starts[k], end - starts[k]));
            }
        }
        return expected;
    }

    // Display rows come from the editor's own layout, also where the adapter skips laying out
    // a line that cannot wrap.
    void display_rows_match_the_editors_layout() {
        Bytes text;
        // The mix covers two-byte characters, a narrow and a wide letter, a blank, a tab and a
        // lone byte 80, so that rows can break at different kinds of places.
        const Bytes pieces[] = {"\xD6\xD0", "a", " ", "\t", "\xA1\xA3", "\x80", "W"};
        // The fixed seed gives the same text on every run, so a failure can be repeated.
        unsigned seed = 1;
        for (int row = 0; row < 300; ++row) {
            seed = seed * 1103515245 + 12345;
            // The shift leaves at most 16 bits of the 32-bit seed, so the int is never negative
            // and a line gets 0 to 89 pieces; empty lines can occur too.
            const int length = static_cast<int>(seed >> 16) % 90;
            for (int k = 0; k < length; ++k) {
                seed = seed * 1103515245 + 12345;
                text += pieces[(seed >> 16) % std::size(pieces)];
            }
            text += "\r\n";
        }
        // Rows around the editor's width, of characters the adapter may skip.
        for (int n = 30; n <= 60; ++n) {
            // Every fifth character is a single byte, the others are pairs: n = 30 gives 6 letters
            // and 24 pairs, 54 bytes. Lines grow by one character at a time, so they approach the
            // edge in small steps.
            for (int k = 0; k < n; ++k) text += k % 5 ? "\xD6\xD0" : "a";
            text += "\r\n";
        }
        window().editor().load_text(text);
        // Rows first, while most lines have no layout yet.
        const kelpo::ByteLines rows = window().editor().rows();
        const QStringList expected = laid_out_rows(text);
        // This must hold before the rows are compared, because the loop below uses the same index
        // in both lists.
        QCOMPARE(rows.rows(), expected.size());
        QVERIFY(rows.count() > 300);  // some rows did wrap
        const auto& codec = kelpo::GbkCodec::instance();
        for (kelpo::RowIndex i = 0; i < rows.rows(); ++i)
            QCOMPARE(codec.decode(rows.row(i)), expected[static_cast<int>(i)]);
    }

    void restore_with_word_wrap_keeps_a_wrapped_line_whole() {
        // To fit into one row of 688 pixels, 400 letters could be at most 1.72 pixels wide each.
        const Bytes para(400, 'w');  // wider than the editor: several display rows
        window().editor().load_text(para);
        const kelpo::ByteLines rows = window().editor().rows();
        QVERIFY(rows.count() > 1);
        window().restore_before_reshape();
        // The backup takes the rows as displayed, so its count is that of the wrapped rows and not
        // of the single hard line.
        QCOMPARE(window().backup().count(), rows.count());
        window().restore_before_reshape();
        const Bytes back = window().editor().text();
        // The wrap points stay soft: one line again, whose last row gained its break.
        QCOMPARE(back, para + "\r\n");
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
