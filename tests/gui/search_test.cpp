// Find and replace in the window: the dialogs, the menu commands, the keys typed in the editor,
// the result boxes and the confirmation box, as a person uses them.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/gbk_codec.h"
#include "app/memo_search.h"
#include "app/search_dialog.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "window_fixture.h"

using kelpo::Answer;
using kelpo::ByteRange;
using kelpo::Bytes;
using kelpo::MainWindow;
using kelpo::MemoSearch;
using kelpo::SearchDialog;

namespace {

// Shortcut numbers as the search component's key properties take them: the code of the letter plus
// 16384 for Ctrl and 32768 for Alt. Ctrl+R is 16384 + 82 = 16466, the default of ReplaceKey
// checked below.
constexpr int kAltR = 32768 + 82;
constexpr int kCtrlAltR = 32768 + 16384 + 82;
constexpr int kCtrlR = 16384 + 82;

// The editor takes raw bytes, while the dialogs and message boxes hold QStrings. Expected texts
// for the latter go through this, so both sides name the same characters.
QString gbk(const char* bytes) { return kelpo::GbkCodec::instance().decode(bytes); }

}  // namespace

// Qt Test runs the private slots one by one, each between init() and cleanup(). A typical test
// loads bytes into the editor, opens a dialog through its menu item, clicks a button or sends a
// key to the editor, then compares the text, the selection and the boxes recorded in m_prompts.
// Dialogs close, windows activate and focus moves through the event loop, so checks on these use
// the QTRY macros or a short qWait. Offsets and lengths count bytes, not characters.
class SearchTest : public QObject, protected WindowFixture {
    Q_OBJECT

    kelpo::EditorAdapter& editor() { return m_window->editor(); }
    // Fetched from the window on each call, because a test that calls init() again gets a
    // component in its first state, with no dialog. Don't hold the reference over such a call.
    MemoSearch& search() { return *m_window->memo_search(); }
    // Null until the first dialog is opened. After a close it still points to that dialog, so
    // tests ask isVisible() as well; opening another one changes the pointer.
    SearchDialog* dlg() { return search().dialog(); }
    // The key goes straight to the editor widget, whichever widget has the focus. It is an int so
    // that the case tables can keep key codes as plain numbers.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(memo(), static_cast<Qt::Key>(key), mods);
    }
    ByteRange selection() { return editor().selection(); }
    // A failing QCOMPARE returns from this helper only. The test is marked as failed, but by
    // default the caller goes on with its next line.
    void expect_selection(std::size_t start, std::size_t length) {
        QCOMPARE(selection().start, start);
        QCOMPARE(selection().size(), length);
    }
    // The boxes shown since the last call, as "kind|caption|text".
    QStringList boxes() {
        // Reading empties the record, so a second call in a row returns an empty list. Store the
        // result if it is needed twice.
        QStringList out;
        for (const auto& s : m_prompts.shown) out << s.kind + "|" + s.caption + "|" + s.text;
        m_prompts.shown.clear();
        return out;
    }

    // Opens a dialog through the menu and fills it in the way a person does.
    void open(const char* item, const QString& find, const QString& with = {}, bool down = true,
              bool match_case = false, bool whole_word = false) {
        // Opening may fill the find text from the selection and set the options from the last
        // dialog, so every control is set explicitly afterwards. The find dialog has no
        // replacement edit; there the replacement text is ignored.
        window().menu_item(item)->trigger();
        QVERIFY(dlg() && dlg()->isVisible());
        QTRY_VERIFY(dlg()->isActiveWindow());
        dlg()->find_edit()->setText(find);
        if (dlg()->replace_edit()) dlg()->replace_edit()->setText(with);
        QTest::mouseClick(down ? dlg()->down_button() : dlg()->up_button(), Qt::LeftButton);
        // A click toggles a check box, so it is clicked only if its state, perhaps carried over
        // from an earlier dialog, differs from the wanted one.
        if (dlg()->match_case_box()->isChecked() != match_case) dlg()->match_case_box()->click();
        if (dlg()->whole_word_box()->isChecked() != whole_word) dlg()->whole_word_box()->click();
    }
    void open_find(const QString& find, bool down = true) { open("N_search", find, {}, down); }
    void open_replace(const QString& find, const QString& with, bool down = true) {
        open("N_replace", find, with, down);
    }
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // The main window active and the editor focused, as after a click into the text.
    void focus_editor() {
        // Activation is granted by the window system some time later, hence the wait. Without an
        // active window the menu shortcuts, such as Ctrl+Z or F3, would not fire for the keys sent
        // next.
        memo()->activateWindow();
        memo()->setFocus();
        QTRY_VERIFY(window().isActiveWindow());
    }

private slots:
    // Run by Qt Test before each test, and called by hand in loops whose rounds must each start
    // with a fresh window and component.
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    void tab_goes_from_the_find_text_to_the_replacement() {
        window().menu_item("N_replace")->trigger();
        QVERIFY(dlg() && dlg()->isVisible());
        // Tab moves the focus only as expected in an active window, so the test waits for
        // activation before it sets the focus and sends the key.
        QVERIFY(QTest::qWaitForWindowActive(dlg()));
        dlg()->find_edit()->setFocus();
        QTest::keyClick(dlg()->find_edit(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg()->replace_edit()));
        dlg()->close();
    }

    void published_properties_and_their_defaults() {
        // A component with no editor is checked next to the window's own, to show that the window
        // leaves the published defaults as they are.
        MemoSearch fresh(m_prompts, nullptr);
        struct Case {
            const char* name;
            QVariant value;
        } cases[] = {
            {"SearchKey", 16454},
            {"ReplaceKey", 16466},
            {"SearchAgainKey", 114},
            {"HideAfterSearch", true},
            {"Options", int(kelpo::frDown)},
            {"PromptReplace", false},
            {"ShowReplaceCount", false},
            {"HelpContext", 0},
        };
        for (MemoSearch* s : {&fresh, &search()}) {
            // toInt() brings numbers, booleans and option flags to one type, so true is compared
            // as 1. The property name is the message shown on failure.
            for (const auto& c : cases) QVERIFY2(s->property(c.name).toInt() == c.value.toInt(), c.name);
            QVERIFY(s->search_string().empty());
            QCOMPARE(s->match_pos(), -1);
            QCOMPARE(s->start_pos(), -1);
            QVERIFY(!s->dialog());
        }
        QVERIFY(!fresh.memo());
        QCOMPARE(search().memo(), &editor());
        // setProperty() returns true only for a property the class declares; for an unknown name
        // Qt adds a dynamic one and returns false. So this also proves that the property can be
        // written by name.
        QVERIFY(fresh.setProperty("SearchKey", 114));
        QCOMPARE(fresh.SearchKey(), quint16(114));
    }

    void find_down_then_next_then_no_more() {
        // The matches are at bytes 0, 4 and 7. The one at 4 lies inside "xab", which counts
        // because whole-word matching is off.
        editor().load_text("ab xab ab");
        editor().set_caret(5);
        open_find("ab");
        click(dlg()->find_next_button());
        expect_selection(0, 2);  // a new text is looked for from the start, wherever the caret is
        // The dialog hides after a search and the focus comes back to the editor a little later.
        // The F3 steps wait for that.
        QTRY_COMPARE(QApplication::focusWidget(), memo());
        press(Qt::Key_F3);
        expect_selection(4, 2);
        press(Qt::Key_F3);
        expect_selection(7, 2);
        press(Qt::Key_F3);
        expect_selection(7, 2);
        QCOMPARE(boxes(), QStringList{"result|Search Results|No more instances of \"ab\" found."});
        QCOMPARE(editor().text(), Bytes("ab xab ab"));
    }

    // The search matches bytes: a digit inside a four-byte character is found, the selection
    // covers that character whole, and the next search goes on past it, down and up.
    void a_match_inside_a_four_byte_character_selects_it_and_the_search_goes_on() {
        // The digit 9 is byte 0x39, which is also the second byte of the four-byte character.
        // Matches are at bytes 2, 5 and 7, and the first and last widen to 1..5 and 6..10. The
        // literal is split because a 9 right after \x36 would be read as part of the hex escape.
        editor().load_text("a\x94\x39\xFC\x36"
                           "9\x94\x39\xFC\x36");
        open_find("9");
        click(dlg()->find_next_button());
        expect_selection(1, 4);
        QTRY_COMPARE(QApplication::focusWidget(), memo());
        press(Qt::Key_F3);
        expect_selection(5, 1);
        press(Qt::Key_F3);
        expect_selection(6, 4);
        press(Qt::Key_F3);
        expect_selection(6, 4);
        QCOMPARE(boxes(), QStringList{"result|Search Results|No more instances of \"9\" found."});
    }

    void find_up_starts_at_the_end_and_stays_before_the_selection() {
        // The bytes are "aaa " at 0 to 3, one two-byte character at 4 and 5, and "aa" at 6. The
        // literal is split since the letter a is a hex digit and would join the escape before it.
        editor().load_text("aaa \xD6\xD0"
                           "aa");
        // With the caret at 0 nothing lies above it, so a match at 6 shows that a new upward
        // search starts from the end of the text.
        editor().set_caret(0);
        open_find("aa", false);
        click(dlg()->find_next_button());
        expect_selection(6, 2);
        press(Qt::Key_F3);
        expect_selection(1, 2);
        press(Qt::Key_F3);  // "aa" at 0 would reach into the selection
        expect_selection(1, 2);
        QCOMPARE(boxes(), QStringList{"result|Search Results|No more instances of \"aa\" found."});
    }

    void not_found_messages_name_the_text_under_their_captions() {
        // The caption follows the button, not the dialog: Find Next in the replace dialog still
        // reports under "Search Results". The button is kept as a member pointer because the
        // dialog it belongs to is opened only inside the loop.
        struct Case {
            const char* item;
            QString find;
            QPushButton* (SearchDialog::*button)() const;
            QString box;
        } cases[] = {
            {"N_search", "zz", &SearchDialog::find_next_button,
             "result|Search Results|Search string \"zz\" not found."},
            {"N_search", gbk("\xCE\xC4"), &SearchDialog::find_next_button,
             "result|Search Results|Search string \"" + gbk("\xCE\xC4") + "\" not found."},
            {"N_replace", "zz", &SearchDialog::replace_all_button,
             "result|Replace Results|Search string \"zz\" not found."},
            {"N_replace", "zz", &SearchDialog::replace_button,
             "result|Replace Results|Search string \"zz\" not found."},
            {"N_replace", "zz", &SearchDialog::find_next_button,
             "result|Search Results|Search string \"zz\" not found."},
        };
        for (const auto& c : cases) {
            editor().load_text("ab \xD6\xD0");
            // The selection covers the b and the space. It is neither empty nor at an edge, so a
            // failed step that moved the selection or the caret would show.
            editor().set_selection(ByteRange::at(1, 2));
            open(c.item, c.find, "x");
            click((dlg()->*c.button)());
            QCOMPARE(boxes(), QStringList{c.box});
            expect_selection(1, 2);
            QCOMPARE(editor().text(), Bytes("ab \xD6\xD0"));
        }
    }

    void replace_all_ends_with_one_message_or_none() {
        // In "a by aa" the replacement contains the search text, and the count of 3 proves that
        // inserted text is not searched again. In "not a trail byte" the byte 0x61 is the letter
        // a, but there it ends the two-byte character begun by 0xD6, so only the separate a after
        // it becomes b.
        struct Case {
            const char* name;
            Bytes text;
            QString find, with;
            bool show_count;
            Bytes after;
            QStringList boxes;
        } cases[] = {
            {"count shown",
             "ab ab ab",
             "ab",
             "x",
             true,
             "x x x",
             {"result|Replace Results|Replaced 3 instances of \"ab\"."}},
            {"as in the window", "ab ab ab", "ab", "x", false, "x x x", {}},
            {"a by aa",
             "a\xD6\xD0"
             "a a",
             "a",
             "aa",
             true,
             "aa\xD6\xD0"
             "aa aa",
             {"result|Replace Results|Replaced 3 instances of \"a\"."}},
            {"empty replacement deletes", "ab cab", "ab", "", false, " c", {}},
            {"not a trail byte",
             "\xD6\x61"
             "a",
             "a",
             "b",
             false,
             "\xD6\x61"
             "b",
             {}},
        };
        for (const auto& c : cases) {
            // A new window for each case, so that the options, the last search and the modified
            // flag of the case before don't reach this one.
            init();
            search().setShowReplaceCount(c.show_count);
            editor().load_text(c.text);
            open_replace(c.find, c.with);
            click(dlg()->replace_all_button());
            QVERIFY2(editor().text() == c.after, c.name);
            QVERIFY2(boxes() == c.boxes, c.name);
            QVERIFY2(window().is_modified(), c.name);
        }
    }

    void replace_steps_one_at_a_time_and_leaves_the_focus() {
        // The dialog has to stay open, since several of its buttons are pressed in turn.
        search().setHideAfterSearch(false);
        editor().load_text("ab ab");
        open_replace("ab", "xyz");
        // One press both finds and replaces: with nothing selected beforehand, the first "ab" is
        // replaced at once.
        click(dlg()->replace_button());
        QCOMPARE(editor().text(), Bytes("xyz ab"));
        expect_selection(0, 3);  // the inserted text
        // Gives a queued focus change time to run. Without the wait, the next check could pass
        // merely because the change had not happened yet.
        QTest::qWait(20);
        QVERIFY(QApplication::focusWidget() != memo());
        QVERIFY(dlg()->isVisible());
        // Replace All with the same text goes on with the next one only.
        click(dlg()->replace_all_button());
        QCOMPARE(editor().text(), Bytes("xyz xyz"));
        QVERIFY(boxes().isEmpty());
        click(dlg()->replace_button());
        QCOMPARE(boxes(), QStringList{"result|Replace Results|No more instances of \"ab\" found."});
    }

    void the_buttons_report_their_flags() {
        search().setHideAfterSearch(false);
        editor().load_text("ab ab ab ab");
        // Direction up, match case and whole word. The expected options therefore lack frDown,
        // which stands for the downward direction.
        open("N_replace", "ab", "x", false, true, true);
        struct Case {
            QPushButton* (SearchDialog::*button)() const;
            kelpo::FindOptions flag;
        } cases[] = {{&SearchDialog::find_next_button, kelpo::frFindNext},
                     {&SearchDialog::replace_button, kelpo::frReplace},
                     {&SearchDialog::replace_all_button, kelpo::frReplaceAll}};
        for (const auto& c : cases) {
            click((dlg()->*c.button)());
            // The exact comparison shows that each press carries its own button's flag and that
            // the flag of the previous button is gone.
            QCOMPARE(int(dlg()->Options()), int(kelpo::frMatchCase | kelpo::frWholeWord | c.flag));
        }
        // Find Next in the replace dialog finds: the last step was no replacement.
        click(dlg()->find_next_button());
        QVERIFY(!search().last_was_replace());
    }

    void prompt_answers_yes_no_and_yes_to_all_in_one_undo_step() {
        search().setPromptReplace(true);
        search().setShowReplaceCount(true);
        // Answers for five matches: the first is replaced, the second kept, the third replaced
        // along with the two after it without asking. That makes three boxes and 1 + 3 = 4
        // replacements.
        m_prompts.answers = {Answer::Yes, Answer::No, Answer::YesToAll};
        editor().load_text("ab ab ab ab ab");
        open_replace("ab", "x");
        click(dlg()->replace_all_button());
        QCOMPARE(editor().text(), Bytes("x ab x x x"));
        const QStringList confirm = {"confirm|Confirm|Replace current text?"};
        QCOMPARE(boxes(), confirm + confirm + confirm +
                              QStringList{"result|Replace Results|Replaced 4 instances of \"ab\"."});
        // Yes to All switches the property itself off, not just the asking within the running
        // step.
        QVERIFY(!search().PromptReplace());
        focus_editor();
        // A single Ctrl+Z has to bring back all four replacements, including those made between
        // two confirmation boxes.
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor().text(), Bytes("ab ab ab ab ab"));
        // Later steps no longer ask.
        open_replace("ab", "y");
        click(dlg()->replace_button());
        QCOMPARE(editor().text(), Bytes("y ab ab ab ab"));
        // The boxes() call above emptied the record, so this counts only what the last Replace has
        // shown.
        QCOMPARE(m_prompts.count("confirm"), 0);
    }

    void prompt_no_leaves_the_match_selected_and_the_step_ends() {
        search().setPromptReplace(true);
        editor().load_text("ab ab");
        open_replace("ab", "x");
        click(dlg()->replace_button());  // answered No: the queue is empty
        QCOMPARE(editor().text(), Bytes("ab ab"));
        expect_selection(0, 2);
        QCOMPARE(boxes(), QStringList{"confirm|Confirm|Replace current text?"});
    }

    void confirm_box_goes_below_the_match_or_above_it() {
        const QRect screen(0, 0, 800, 600);
        const QSize box(300, 120);
        // Worked through for a box of 300 by 120 and a line height of 13: without a match, (800 -
        // 300) / 2 = 250 and (600 - 120) / 2 = 240. At x 700 the box would end at 1000, so it
        // moves to 800 - 300 = 500. At y 500 it would end at 500 + 18 + 120 = 638, beyond 600, so
        // it goes to 500 - 5 - 120 = 375.
        struct Case {
            QPoint at;
            QPoint placed;
        } cases[] = {
            {{-1, -1}, {250, 240}},    // centred on the screen
            {{100, 200}, {100, 218}},  // 13 + 5 below the match's top
            {{700, 200}, {500, 218}},  // pulled back from the right edge
            {{100, 500}, {100, 375}},  // no room below: above the match
        };
        for (const auto& c : cases) QCOMPARE(kelpo::confirm_box_position(c.at, 13, box, screen), c.placed);
        // A second screen to the right: its own right edge.
        QCOMPARE(kelpo::confirm_box_position({900, 0}, 13, box, QRect(800, 0, 800, 600)), QPoint(900, 18));
        // Positions are global, so the limit is this screen's right edge at 1600, and 1600 - 300 =
        // 1300.
        QCOMPARE(kelpo::confirm_box_position({1500, 0}, 13, box, QRect(800, 0, 800, 600)), QPoint(1300, 18));

        // In the window: at the match's character, below its line unless the screen ends.
        search().setPromptReplace(true);
        const int h = QFontMetrics(window().font()).height();
        const QRect area = editor().screen_geometry();
        // Two window positions: at the top there is room below the match, while 150 pixels above
        // the screen's lower edge the box has to go above it.
        for (const int y : {0, area.height() - 150}) {
            window().move(area.x() + 10, area.y() + y);
            // The window system may carry out the move later. Positions taken before that would
            // belong to the old place.
            QTRY_COMPARE(window().pos(), QPoint(area.x() + 10, area.y() + y));
            m_prompts.placed.clear();
            editor().load_text("xyz ab");
            open_replace("ab", "x");
            click(dlg()->replace_button());
            QCOMPARE(m_prompts.placed.size(), 1);
            // Byte 4 is the a of "ab" in "xyz ab". No answer is queued, which counts as No, so the
            // text is unchanged and the offset still points at the match.
            const QPoint at = memo()->viewport()->mapToGlobal(editor().point_of(4));
            const QPoint placed = m_prompts.placed[0];
            QCOMPARE(placed.x(), at.x());
            if (y == 0) QCOMPARE(placed.y(), at.y() + h + 5);
            else QCOMPARE(placed.y(), at.y() - m_prompts.box_size.height() - 5);
        }
    }

    // The real box: where the placer puts it once it has its size, and how its buttons answer.
    void the_real_confirm_box() {
        // The real message boxes are used here instead of the fixture's recorder, so this test has
        // to press their buttons itself.
        kelpo::QtPrompts prompts(&window());
        struct Case {
            const char* name;
            std::function<void(QMessageBox*)> act;
            Answer answer;
        } cases[] = {
            {"yes", [](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); }, Answer::Yes},
            {"no", [](QMessageBox* b) { b->button(QMessageBox::No)->click(); }, Answer::No},
            {"yes to all", [](QMessageBox* b) { b->button(QMessageBox::YesToAll)->click(); },
             Answer::YesToAll},
            {"return", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, Answer::Yes},
            {"escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, Answer::No},
        };
        for (const auto& c : cases) {
            QSize sized, outer;
            QPoint at;
            QStringList seen;
            // The box blocks in its own event loop, so the timer must be set before confirm_all()
            // is called; it then fires inside that loop. The locals captured by reference outlive
            // it, because confirm_all() returns only after the box has been answered.
            QTimer::singleShot(0, this, [&] {
                QMessageBox* box = nullptr;
                // The assignment is inside the condition on purpose: QTRY_VERIFY evaluates it
                // again and again until a message box is the active modal widget.
                QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
                at = box->frameGeometry().topLeft();
                outer = box->frameGeometry().size();
                seen << box->windowTitle() << box->text() << box->button(QMessageBox::Yes)->text()
                     << box->button(QMessageBox::No)->text() << box->button(QMessageBox::YesToAll)->text();
                QCOMPARE(box->icon(), QMessageBox::Question);
                c.act(box);
            });
            const Answer a = prompts.confirm_all("Confirm", "Replace current text?", [&](QSize s) {
                sized = s;
                return QPoint(40, 50);
            });
            QVERIFY2(a == c.answer, c.name);
            QCOMPARE(at, QPoint(40, 50));  // the frame, title bar included, starts there
            QVERIFY(sized.width() > 0 && sized.height() > 0);
            QCOMPARE(sized, outer);  // the placer is given the outer size
            QCOMPARE(seen, (QStringList{"Confirm", "Replace current text?", "&Yes", "&No", "Yes to &All"}));
        }
        // A result box quotes the search text as typed, tags and all.
        QStringList shown;
        // Set before the blocking call for the same reason as above. Plain text format matters
        // because Qt could otherwise take the tags for rich text and show a bold x.
        QTimer::singleShot(0, this, [&] {
            QMessageBox* box = nullptr;
            QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
            shown << box->windowTitle() << box->text();
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            box->button(QMessageBox::Ok)->click();
        });
        prompts.result("Search Results", "Search string \"<b>x</b>\" not found.");
        QCOMPARE(shown, (QStringList{"Search Results", "Search string \"<b>x</b>\" not found."}));
    }

    void options_are_carried_to_the_next_dialog() {
        editor().load_text("Ab ab");
        open("N_search", "ab", {}, false, true, true);
        click(dlg()->find_next_button());  // HideAfterSearch: the dialog closes
        QTRY_VERIFY(!dlg()->isVisible());
        // The component keeps the direction and the match settings only. The flag of the pressed
        // button, seen in the dialog's own options, is not part of them.
        QCOMPARE(int(search().Options()), int(kelpo::frMatchCase | kelpo::frWholeWord));
        window().menu_item("N_replace")->trigger();
        QVERIFY(dlg()->is_replace());
        QVERIFY(dlg()->up_button()->isChecked());
        QVERIFY(dlg()->match_case_box()->isChecked());
        QVERIFY(dlg()->whole_word_box()->isChecked());
        // A new dialog closes the open one, which hands its options back first.
        QPointer<SearchDialog> open_one = dlg();
        // Only the direction is changed and no search is run, so the new dialog can know about it
        // only from the options the old one hands back.
        QTest::mouseClick(dlg()->down_button(), Qt::LeftButton);
        window().menu_item("N_search")->trigger();
        QVERIFY(!open_one || !open_one->isVisible());
        QVERIFY(dlg()->down_button()->isChecked());
        QCOMPARE(int(search().Options()), int(kelpo::frDown | kelpo::frMatchCase | kelpo::frWholeWord));
        QTRY_VERIFY(!open_one);  // freed
        // Appearance flags travel too and hide or disable their controls.
        dlg()->close();
        // Set after the dialog is closed: one that is still open would hand back its own options
        // when the next one opens and replace these.
        search().setOptions(kelpo::frDown | kelpo::frHideMatchCase | kelpo::frDisableUpDown);
        window().menu_item("N_search")->trigger();
        QVERIFY(dlg()->match_case_box()->isHidden());
        QVERIFY(!dlg()->direction_box()->isEnabled());
    }

    void selection_presets_the_find_text_cut_to_255_bytes() {
        // A range in braces is start and end, so {1, 1} is empty, while ByteRange::at() takes
        // start and length. In the first case the two-byte character would end at byte 256, over
        // the limit of 255, and is dropped whole rather than cut in half. In the second it ends
        // exactly at 255, and only the y is lost.
        struct Case {
            Bytes text;
            ByteRange selected;
            Bytes preset;
        } cases[] = {
            {Bytes(254, 'x') + "\xD6\xD0", {0, 256}, Bytes(254, 'x')},
            {Bytes(253, 'x') + "\xD6\xD0"
                               "y",
             {0, 256},
             Bytes(253, 'x') + "\xD6\xD0"},
            {"a\r\nb c", {0, 4}, "a\r\nb"},
            {"abc", {1, 1}, ""},
        };
        for (const auto& c : cases) {
            editor().load_text(c.text);
            editor().set_selection(c.selected);
            window().menu_item("N_search")->trigger();
            QCOMPARE(dlg()->find_text(), c.preset);
            dlg()->close();
            QCOMPARE(dlg()->find_text(), c.preset);  // as the edit showed it
        }
        // A preset with a line break finds the break.
        editor().load_text("a\r\nb a\r\nb");
        editor().set_selection(ByteRange::at(0, 4));
        window().menu_item("N_search")->trigger();
        click(dlg()->find_next_button());
        expect_selection(0, 4);
        focus_editor();
        press(Qt::Key_F3);
        expect_selection(5, 4);
        QCOMPARE(search().search_string(), Bytes("a\r\nb"));
    }

    // Automation finds the dialogs' edits by their object names.
    void dialog_edits_keep_their_object_names() {
        window().menu_item("N_search")->trigger();
        QCOMPARE(dlg()->findChild<QLineEdit*>(QStringLiteral("find_edit")), dlg()->find_edit());
        QVERIFY(!dlg()->findChild<QLineEdit*>(QStringLiteral("replace_edit")));
        window().menu_item("N_replace")->trigger();
        QCOMPARE(dlg()->findChild<QLineEdit*>(QStringLiteral("find_edit")), dlg()->find_edit());
        QCOMPARE(dlg()->findChild<QLineEdit*>(QStringLiteral("replace_edit")), dlg()->replace_edit());
    }

    void dialog_texts_hold_255_bytes() {
        window().menu_item("N_replace")->trigger();
        for (QLineEdit* edit : {dlg()->find_edit(), dlg()->replace_edit()}) {
            // The limit counts bytes, not characters: 254 + 2 = 256 is refused, while the y makes
            // exactly 255 and the z after it no longer fits.
            edit->setText(QString(254, 'x'));
            edit->setCursorPosition(0);
            edit->insert(gbk("\xD6\xD0"));  // two bytes do not fit
            QCOMPARE(edit->text(), QString(254, 'x'));
            QTest::keyClicks(edit, "yz");  // one does
            QCOMPARE(edit->text(), "y" + QString(254, 'x'));
            edit->clear();
            // A paste that is too long is cut, not refused: 100 + 2 + 153 = 255 bytes, so 153 of
            // the 200 letters b remain.
            QApplication::clipboard()->setText(QString(100, 'a') + gbk("\xD6\xD0") + QString(200, 'b'));
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QString(100, 'a') + gbk("\xD6\xD0") + QString(153, 'b'));
        }
        click(dlg()->replace_button());
        QCOMPARE(dlg()->find_text().size(), std::size_t(255));
        QCOMPARE(dlg()->replace_text().size(), std::size_t(255));
    }

    void hide_after_search_closes_the_dialog_by_a_later_request() {
        for (const bool hide : {true, false}) {
            init();
            search().setHideAfterSearch(hide);
            editor().load_text("ab ab");
            open_find("ab");
            // The button's own click() runs its slots directly without going through the event
            // loop, so the queued close request can't have been handled when the next line looks.
            dlg()->find_next_button()->click();
            QVERIFY(dlg()->isVisible());  // the request is queued
            QTest::qWait(20);
            QCOMPARE(dlg()->isVisible(), !hide);
            // A closed dialog stays the component's: find next keeps its text and options.
            focus_editor();
            press(Qt::Key_F3);
            expect_selection(3, 2);
            QVERIFY(boxes().isEmpty());
        }
    }

    void find_again_before_any_step_does_nothing() {
        editor().load_text("ab ab");
        // The first "ab" is selected, so an F3 that did search would move to the second one at 3.
        // Opening and closing a dialog fills in its text but doesn't count as a step.
        editor().set_selection(ByteRange::at(0, 2));
        press(Qt::Key_F3);
        window().menu_item("N_search")->trigger();  // preset from the selection
        dlg()->close();
        focus_editor();
        press(Qt::Key_F3);
        expect_selection(0, 2);
        QVERIFY(boxes().isEmpty());
    }

    void find_again_after_replace_all_replaces_the_rest_silently() {
        search().setShowReplaceCount(true);
        editor().load_text("ab ab");
        open_replace("ab", "x");
        click(dlg()->replace_all_button());
        QCOMPARE(boxes().size(), 1);
        // The text is "x x" by now. The insertion at its end makes "x x ab ab", and the caret goes
        // back to 0 so that both new matches lie ahead of it.
        editor().set_caret(3);
        editor().replace_selection(" ab ab");
        editor().set_caret(0);
        focus_editor();
        // F3 repeats the last step, which was a Replace All. The missing box is significant,
        // because showing the count is still switched on.
        press(Qt::Key_F3);
        QCOMPARE(editor().text(), Bytes("x x x x"));
        QVERIFY(boxes().isEmpty());
    }

    void ctrl_r_opens_the_replace_dialog_without_a_character() {
        // The word wrap command is toggled no, one and two times to show that the editor's key
        // handling survives each change.
        for (const int toggles : {0, 1, 2}) {
            init();
            for (int i = 0; i < toggles; ++i) window().menu_item("word_wrap")->trigger();
            QTest::keyClicks(memo(), "abc");
            // Selects the c, which serves as the preset find text. Typing d over it later gives
            // "abd".
            press(Qt::Key_Left, Qt::ShiftModifier);
            press(Qt::Key_R, Qt::ControlModifier);
            QVERIFY(!dlg());  // deferred
            QTRY_VERIFY(dlg() && dlg()->isVisible());
            QVERIFY(dlg()->is_replace());
            QCOMPARE(dlg()->find_text(), Bytes("c"));
            QCOMPARE(editor().text(), Bytes("abc"));
            // Only the taken keystroke is swallowed.
            focus_editor();
            QTest::keyClicks(memo(), "d");
            QCOMPARE(editor().text(), Bytes("abd"));
        }
    }

    void the_menu_keeps_ctrl_f_f3_and_ctrl_h() {
        editor().load_text("ab ab");
        // The order matters: the Ctrl+F round ends with a search for "ab" that selects byte 0, and
        // the F3 round needs this to arrive at 3.
        struct Case {
            const char* item;
            int key;
            Qt::KeyboardModifiers mods;
        } cases[] = {{"N_search", Qt::Key_F, Qt::ControlModifier},
                     {"N_next", Qt::Key_F3, Qt::NoModifier},
                     {"N_replace", Qt::Key_H, Qt::ControlModifier}};
        for (const auto& c : cases) {
            focus_editor();
            QSignalSpy spy(window().menu_item(c.item), &QAction::triggered);
            SearchDialog* before = dlg();
            press(c.key, c.mods);
            QCOMPARE(spy.count(), 1);
            // Taken directly after the key. SearchKey is Ctrl+F by default too (16384 + 70 =
            // 16454), so if the component also acted on the key, a second dialog would replace
            // this one during the wait.
            SearchDialog* after = dlg();
            QTest::qWait(20);  // nothing queued behind the menu command
            QCOMPARE(dlg(), after);
            if (c.key == Qt::Key_F3) {
                QCOMPARE(dlg(), before);
                expect_selection(3, 2);
                continue;
            }
            QVERIFY(dlg() != before && dlg()->isVisible());
            QCOMPARE(dlg()->is_replace(), c.key == Qt::Key_H);
            if (c.key == Qt::Key_F) {
                dlg()->find_edit()->setText("ab");
                click(dlg()->find_next_button());
            }
        }
    }

    void alt_combinations_are_never_taken() {
        editor().load_text("ab ab");
        // A completed search gives search again something to repeat. Otherwise that key would do
        // nothing anyway and the test would prove little.
        open_find("ab");
        click(dlg()->find_next_button());
        QTRY_VERIFY(!dlg()->isVisible());
        SearchDialog* before = dlg();
        // Each combination is given to all three keys at once, so no dialog, no search step and no
        // typed character may result from it.
        for (const int key : {kAltR, kCtrlAltR}) {
            search().setSearchKey(key);
            search().setReplaceKey(key);
            search().setSearchAgainKey(key);
            focus_editor();
            press(Qt::Key_R, key == kAltR ? Qt::AltModifier : Qt::AltModifier | Qt::ControlModifier);
            QTest::qWait(20);
            QCOMPARE(dlg(), before);
            QVERIFY(!dlg()->isVisible());
            QVERIFY(boxes().isEmpty());
        }
        QCOMPARE(editor().text(), Bytes("ab ab"));  // and the editor types nothing with Alt held
    }

    void search_key_wins_over_replace_key_over_search_again_key() {
        // The same Ctrl+R is bound to three, two and one of the keys. The other values, 16454 and
        // 16456, belong to other letters and only take a key out of the contest.
        struct Case {
            int search, replace, again;
            bool dialog, replace_dialog;
        } cases[] = {
            {kCtrlR, kCtrlR, kCtrlR, true, false},
            {16454, kCtrlR, kCtrlR, true, true},
            {16454, 16456, kCtrlR, false, false},  // search again: a find step
        };
        for (const auto& c : cases) {
            init();
            editor().load_text("ab ab");
            open_find("ab");
            // Leaves the first match selected, so a later find step is recognised by the selection
            // moving from 0 to 3, and an opened dialog by its staying there.
            click(dlg()->find_next_button());
            QTRY_VERIFY(!dlg()->isVisible());
            SearchDialog* before = dlg();
            focus_editor();
            search().setSearchKey(c.search);
            search().setReplaceKey(c.replace);
            search().setSearchAgainKey(c.again);
            press(Qt::Key_R, Qt::ControlModifier);
            QTest::qWait(20);
            QCOMPARE(dlg() != before, c.dialog);
            if (c.dialog) {
                QCOMPARE(dlg()->is_replace(), c.replace_dialog);
                expect_selection(0, 2);
            } else {
                expect_selection(3, 2);
            }
            QCOMPARE(editor().text(), Bytes("ab ab"));
        }
    }

    void search_again_key_in_the_editor_takes_only_its_own_character() {
        search().setSearchAgainKey(81);  // Q, which types a character
        editor().load_text("ab ab");
        editor().set_caret(5);
        // The key is taken only once there is something to search again. Until then it types at
        // the caret, at the end of the text.
        press(Qt::Key_Q);  // nothing searched yet: the key types
        QCOMPARE(editor().text(), Bytes("ab abq"));
        open_find("ab");
        click(dlg()->find_next_button());
        QTRY_VERIFY(!dlg()->isVisible());
        focus_editor();
        press(Qt::Key_Q);
        expect_selection(3, 2);
        QCOMPARE(editor().text(), Bytes("ab abq"));
        // The match at 3 is selected, so the x replaces it. This shows that swallowing the Q
        // didn't swallow the character after it.
        press(Qt::Key_X);
        QCOMPARE(editor().text(), Bytes("ab xq"));
        // A function key as the key: the next character still arrives.
        search().setSearchAgainKey(116);  // F5
        editor().set_caret(0);
        press(Qt::Key_F5);
        expect_selection(0, 2);
        press(Qt::Key_Y);
        QCOMPARE(editor().text(), Bytes("y xq"));
    }

    void replace_all_is_one_undo_step() {
        Bytes text;
        // Two matches on each line, one of them inside a word, make 4000 replacements in one step.
        for (int i = 0; i < 2000; ++i) text += "ab \xD6\xD0 cab\r\n";
        editor().load_text(text);
        // Starts from an unmodified state, so the later check can only be met by the replacement.
        window().set_modified(false);
        open_replace("ab", "xyz");
        click(dlg()->replace_all_button());
        Bytes after;
        for (int i = 0; i < 2000; ++i) after += "xyz \xD6\xD0 cxyz\r\n";
        QCOMPARE(editor().text(), after);
        QVERIFY(window().is_modified());
        focus_editor();
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor().text(), text);
    }

    // Matches far apart are replaced where they are, in a text already in pieces, still as one
    // undo step, the last replacement selected.
    void replace_all_far_apart_is_one_undo_step() {
        const Bytes gap(100000, '-');
        // Three matches, with 100000 bytes or more between neighbours. The literal is split
        // because a and b are hex digits and would be read into the escape.
        const Bytes text = "ab" + gap +
                           "\xD6\xD0"
                           "ab" +
                           gap + "ab";
        editor().load_text(text);
        editor().replace_range(kelpo::ByteRange::at(1000, 0), "+");  // the text is now in pieces
        const Bytes edited = editor().text();
        open_replace("ab", "xyz");
        click(dlg()->replace_all_button());
        Bytes after = edited;
        // Builds the expected text from the end backwards, so a replacement doesn't shift the
        // matches still to come. The break at 0 keeps the unsigned index from wrapping around when
        // it is decreased.
        for (std::size_t at = after.size(); (at = after.rfind("ab", at)) != Bytes::npos; --at) {
            after.replace(at, 2, "xyz");
            if (at == 0) break;
        }
        QCOMPARE(editor().text(), after);
        expect_selection(after.size() - 3, 3);
        focus_editor();
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor().text(), edited);
    }

    void replacing_a_byte_of_a_line_break_keeps_the_other() {
        // A lone CR (shown as an escape) before a CR LF: "\r" is found in both.
        editor().load_text("a\r\r\nb");
        // Selects the first CR, which becomes the find text when the dialog opens. Both CRs are
        // then replaced, and the LF that belonged to the second one stays.
        editor().set_selection(ByteRange::at(1, 1));
        window().menu_item("N_replace")->trigger();
        dlg()->replace_edit()->setText("x");
        click(dlg()->replace_all_button());
        QCOMPARE(editor().text(), Bytes("axx\nb"));
        focus_editor();
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor().text(), Bytes("a\r\r\nb"));
    }

    // Whatever the widget makes of the bytes (breaks, pairs, escapes), a replaced range gives
    // exactly the bytes the engine computed, and undo gives the old ones back.
    void replaced_ranges_are_byte_exact() {
        const char alphabet[] = {'a', '\r', '\n', '\xD6', '\xD0', '\x80', ' '};
        // A fixed seed gives the same 400 rounds on every run, so a failure can be repeated. The
        // upper bits are used because the low bits of such a generator repeat after short periods.
        // The result lies in 0 to n - 1, and n must not be 0.
        std::uint32_t seed = 7;
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        auto text_of = [&](std::uint32_t max) {
            // The length is 0 to max, so empty texts and empty replacements occur as well. The
            // alphabet has no closing zero, so sizeof counts exactly its seven bytes.
            Bytes t;
            for (std::uint32_t i = next(max + 1); i > 0; --i) t += alphabet[next(sizeof alphabet)];
            return t;
        };
        for (int round = 0; round < 400; ++round) {
            const Bytes text = text_of(12);
            // The start may be the very end of the text, and the length is at most what remains
            // after it, so the range never runs past the text.
            const std::size_t start = next(static_cast<std::uint32_t>(text.size() + 1));
            const std::size_t length = next(static_cast<std::uint32_t>(text.size() - start + 1));
            const Bytes with = text_of(3);
            editor().load_text(text);
            editor().replace_range(kelpo::ByteRange::at(start, length), with);
            Bytes expected = text;
            expected.replace(start, length, with);
            QCOMPARE(editor().text(), expected);
            // A round can replace an empty range with nothing and leave no step to undo. The text
            // must equal the original either way.
            if (editor().can_undo()) editor().undo();
            QCOMPARE(editor().text(), text);
        }
    }

    void help_context_reaches_the_dialog() {
        window().menu_item("N_search")->trigger();
        // Set while a dialog is open: that dialog has to take the value over, and the one opened
        // after it has to start with it.
        search().setHelpContext(7);
        QCOMPARE(dlg()->HelpContext(), 7);
        window().menu_item("N_replace")->trigger();
        QCOMPARE(dlg()->HelpContext(), 7);
    }

    void an_unbound_component_does_nothing() {
        // With no editor bound, opening a dialog and searching again must both return without
        // effect, not even creating a dialog.
        MemoSearch lone(m_prompts, nullptr);
        lone.show_find({});
        lone.find_again();
        QVERIFY(!lone.dialog());
        {
            // The adapter refers to the view, so the view is declared first and destroyed last.
            // When the block ends the adapter is gone, and the component must have dropped its
            // pointer to it.
            kelpo::SourceMemoView view;
            kelpo::EditorAdapter adapter(view);
            lone.set_memo(&adapter);
            QCOMPARE(lone.memo(), &adapter);
        }
        QVERIFY(!lone.memo());  // the editor went away
        lone.show_replace({});
        QVERIFY(!lone.dialog());
    }
};

// Supplies main() with the application object the widgets need and runs the test class. The class
// with Q_OBJECT is defined in this source file, so its generated moc code has to be included here
// as well.
QTEST_MAIN(SearchTest)
#include "search_test.moc"
