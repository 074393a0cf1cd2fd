// The editing keys a user expects, in the window beside its menu: the word keys stop at
// punctuation and where hanzi, letters and digits meet, Ctrl+Backspace and Ctrl+Delete erase
// to them, a triple-click takes the hard line, and Delete stays the menu's.

#include <QAction>
#include <QApplication>

#include "editor/editor_adapter.h"
#include "window_fixture.h"

using kelpo::Bytes;

namespace {

const Bytes kNi = "\xC4\xE3", kHao = "\xBA\xC3", kComma = "\xA3\xAC", kShi = "\xCA\xC0";

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

}  // namespace

class EditingKeysTest : public QObject, protected WindowFixture {
    Q_OBJECT

    kelpo::EditorAdapter& editor() { return window().editor(); }
    // The centre of the character at offset, in viewport coordinates.
    QPoint centre_of(std::size_t offset) {
        return memo()->point_of(offset) + QPoint(2, memo()->advances().line_height() / 2);
    }

private slots:
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    void word_keys() {
        const auto C = Qt::ControlModifier, S = Qt::ShiftModifier;
        const Bytes zh = kNi + kHao + kComma + kShi + "ab12";  // 你好，世ab12
        struct Case {
            const char* name;
            Bytes text;
            std::size_t caret;
            std::vector<Key> keys;
            Bytes after;
            std::size_t start, length;
        } cases[] = {
            {"Ctrl+Right stops before the punctuation", zh, 0, {{Qt::Key_Right, C}}, zh, 4, 0},
            {"and after it", zh, 4, {{Qt::Key_Right, C}}, zh, 6, 0},
            {"between hanzi and letters", zh, 6, {{Qt::Key_Right, C}}, zh, 8, 0},
            {"between letters and digits", zh, 8, {{Qt::Key_Right, C}}, zh, 10, 0},
            {"Ctrl+Left back the same way",
             zh,
             12,
             {{Qt::Key_Left, C}, {Qt::Key_Left, C}, {Qt::Key_Left, C}, {Qt::Key_Left, C}},
             zh,
             4,
             0},
            {"Ctrl+Shift+Right selects a word", zh, 0, {{Qt::Key_Right, C | S}}, zh, 0, 4},
            {"Ctrl+Backspace erases to the word's start",
             zh,
             10,
             {{Qt::Key_Backspace, C}},
             kNi + kHao + kComma + kShi + "12",
             8,
             0},
            {"Ctrl+Backspace takes blanks with the word",
             Bytes("one two  "),
             9,
             {{Qt::Key_Backspace, C}},
             Bytes("one "),
             4,
             0},
            {"Ctrl+Delete erases to the next word",
             zh,
             0,
             {{Qt::Key_Delete, C}},
             kComma + kShi + "ab12",
             0,
             0},
            {"Ctrl+Delete at a line's end joins the lines",
             Bytes("ab\r\ncd"),
             2,
             {{Qt::Key_Delete, C}},
             Bytes("abcd"),
             2,
             0},
            {"Ctrl+Backspace erases the selection only",
             zh,
             0,
             {{Qt::Key_Right, S}, {Qt::Key_Backspace, C}},
             kHao + kComma + kShi + "ab12",
             0,
             0},
            {"Delete without a selection deletes nothing", zh, 0, {{Qt::Key_Delete, {}}}, zh, 0, 0},
            {"Delete removes the selection",
             zh,
             0,
             {{Qt::Key_Right, S}, {Qt::Key_Delete, {}}},
             kHao + kComma + kShi + "ab12",
             0,
             0},
        };
        for (const auto& c : cases) {
            editor().load_text(c.text);
            editor().set_caret(c.caret);
            for (const Key& k : c.keys) QTest::keyClick(memo(), k.key, k.mods);
            QVERIFY2(editor().text() == c.after, c.name);
            QVERIFY2(editor().selection().start == c.start, c.name);
            QVERIFY2(editor().selection().size() == c.length, c.name);
        }
    }

    // One Ctrl+Backspace is one step back.
    void an_erased_word_comes_back_with_undo() {
        editor().load_text("one two");
        editor().set_caret(7);
        QTest::keyClick(memo(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(editor().text(), Bytes("one "));
        QVERIFY(window().is_modified());
        window().menu_item("N_undo")->trigger();
        QCOMPARE(editor().text(), Bytes("one two"));
    }

    // A double-click takes the run under the pointer: hanzi stop at punctuation too.
    void a_double_click_selects_the_run_of_one_kind() {
        editor().load_text(kNi + kHao + kComma + kShi + "ab12");
        struct Case {
            std::size_t at;
            Bytes selected;
        } cases[] = {{2, kNi + kHao}, {9, Bytes("ab")}, {4, kComma}, {10, Bytes("12")}, {6, kShi}};
        // Each far enough from the one before that its first click is no third click.
        for (const auto& c : cases) {
            QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(c.at));
            QCOMPARE(editor().selected_text(), c.selected);
        }
    }

    void a_triple_click_selects_the_hard_line() {
        const Bytes long_line(400, 'x');  // wrapped over several display rows
        editor().load_text("ab\r\n" + long_line + "\r\ncd");
        QVERIFY(memo()->word_wrap());
        const std::size_t inside = 4 + 200;  // on a display row after the line's first
        QVERIFY(memo()->point_of(inside).y() > memo()->point_of(4).y());
        QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(inside));
        QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(inside));
        QCOMPARE(editor().selection().start, std::size_t{4});
        QCOMPARE(editor().selection().size(), long_line.size() + 2);
        // The last line has no break to take.
        QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(editor().text().size() - 1));
        QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(editor().text().size() - 1));
        QCOMPARE(editor().selected_text(), Bytes("cd"));
        // A click long after the double-click is a click again.
        QTest::mouseDClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(0));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(memo()->viewport(), Qt::LeftButton, {}, centre_of(1));
        QCOMPARE(editor().selection().size(), std::size_t{0});
    }
};

QTEST_MAIN(EditingKeysTest)
#include "editing_keys_test.moc"
