// Edit, format, go-to-line and help commands as a person uses them.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <optional>

#include "app/fonts.h"
#include "app/num.h"
#include "app/vela_pad.h"
#include "box_frame.h"
#include "window_fixture.h"

using kelpo::ByteRange;
using kelpo::Bytes;
using kelpo::GoToLineDialog;
using kelpo::MainWindow;
using kelpo::RowIndex;

namespace {

// Must match the dialog's message character for character: go_to() compares against it, so a
// changed wording turns each refused number into kWrong.
const QString kOutOfRange = QStringLiteral("行数超过范围");

// How enter() confirms a number. Both keys are sent to line_edit(), so they test Enter where the
// user types and not on a focused button.
enum class Confirm { OkButton, ReturnKey, KeypadEnter };

}  // namespace

// Each test function gets a fresh window: Qt Test calls init() before it and cleanup() after it,
// and does so for each data row too. The tests work through editor() and window(), and read from
// m_prompts what the program showed. The go-to-line tests all go through show_dialog(), most of
// them with enter() as the user's part, and go_to() boils one such round down to a caret offset or
// a refusal.
class EditTest : public QObject, protected WindowFixture {
    Q_OBJECT

    GoToLineDialog* m_dialog = nullptr;  // a child of m_window

    kelpo::EditorAdapter& editor() { return m_window->editor(); }

    // What one showing of the go-to-line dialog came to.
    struct Showing {
        // While this is false the fields below prove nothing: they keep their defaults when the
        // main window never became active.
        bool ran = false;  // the dialog came up
        QPoint position;
        bool modal = false;
        QString offered;            // line_edit()'s text when it came up
        bool closed = false;        // it closed on the user's action
        QString text_after;         // line_edit()'s text after the action, when still open
        bool edit_focused = false;  // ... and whether line_edit() had the focus
        int messages = 0;
    };

    // Opens the dialog with Ctrl+G in the editor; while it is up, act plays the user. A dialog
    // still open after act is closed with its Cancel button.
    Showing show_dialog(const std::function<void(GoToLineDialog&)>& act) {
        // The Ctrl+G key click returns only once the dialog has closed, so the user's part has to
        // be queued before it and then runs from the dialog's own event loop. The timer and s are
        // locals captured by reference, which works because that part is over before this function
        // returns.
        Showing s;
        // The prompt record grows through the whole test, so messages is the difference between
        // two counts.
        const int before = m_prompts.count("message");
        QTimer user;
        user.setSingleShot(true);
        connect(&user, &QTimer::timeout, m_dialog, [&] {
            // Focus and key handling depend on the active window, so act must not start before the
            // dialog is active. The wait gives up after a timeout and leaves ran false.
            s.ran = QTest::qWaitFor([&] { return QApplication::activeWindow() == m_dialog; });
            // Position, modality and the offered text are read before act, which may close the
            // dialog or change the text.
            s.position = m_dialog->pos();
            s.modal = QApplication::activeModalWidget() == m_dialog;
            s.offered = m_dialog->line_edit()->text();
            act(*m_dialog);
            // Taken before the Cancel click below, so closed means that act itself ended the
            // dialog. When it did, text_after and edit_focused keep their defaults.
            s.closed = !m_dialog->isVisible();
            if (s.closed) return;
            s.text_after = m_dialog->line_edit()->text();
            s.edit_focused = QApplication::focusWidget() == m_dialog->line_edit();
            // Without this click a dialog that refused its input would stay up and the key click
            // that opened it would never return.
            QTest::mouseClick(m_dialog->cancel_button(), Qt::LeftButton);
        });
        // The offscreen platform has no window manager to hand the activation back.
        window().activateWindow();
        // Gives up with ran still false. The timer has not been started yet, so nothing is left
        // pending.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == m_window.get(); })) return s;
        user.start(0);
        QTest::keyClick(memo(), Qt::Key_G, Qt::ControlModifier);
        s.messages = m_prompts.count("message") - before;
        return s;
    }

    // Types text into line_edit() over what it holds and confirms it.
    static void enter(GoToLineDialog& d, const QString& text, Confirm how = Confirm::OkButton) {
        // Clearing by keys, before typing, makes an empty text a real case: enter(d, "") confirms
        // an empty edit rather than the number offered.
        QTest::keyClick(d.line_edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.line_edit(), Qt::Key_Backspace);
        for (const QChar c : text) {
            // The char form of keyClick() works from a key code for the character, which a
            // full-width digit does not have. Such a character goes as an unknown key that carries
            // its text.
            if (c.unicode() < 0x80) QTest::keyClick(d.line_edit(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, d.line_edit(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        switch (how) {
            case Confirm::OkButton: QTest::mouseClick(d.ok_button(), Qt::LeftButton); break;
            case Confirm::ReturnKey: QTest::keyClick(d.line_edit(), Qt::Key_Return); break;
            // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so a
            // dialog that handles one of them can still miss the other.
            case Confirm::KeypadEnter:
                QTest::keyClick(d.line_edit(), Qt::Key_Enter, Qt::KeypadModifier);
                break;
        }
    }

    // Goes to the line typed as text, starting from a selection that must give way to the
    // caret alone: the caret's offset, or nothing when the dialog refused the number as it
    // should (the message once, "1" in the edit with the focus, the selection left alone).
    // Anything else gives kWrong.
    static constexpr std::size_t kWrong = 999999;
    // The three results stay apart: an offset means the dialog closed silently with a bare caret,
    // nullopt means a complete refusal, and kWrong covers the rest. kWrong lies far beyond the
    // longest text used with go_to(), 5003 bytes, so it cannot equal an expected offset.
    std::optional<std::size_t> go_to(const QString& text) {
        editor().set_selection(ByteRange::at(1, 1));
        // Read back from the editor instead of assumed, since the text may be too short to hold
        // the selection asked for, as in the empty editor test.
        const ByteRange before = editor().selection();
        const Showing s = show_dialog([&](GoToLineDialog& d) { enter(d, text); });
        const ByteRange now = editor().selection();
        if (!s.ran) return kWrong;
        if (s.closed) return s.messages == 0 && now.size() == 0 ? now.start : kWrong;
        // The message count is tested first, so last() is reached only when this showing has added
        // an entry to the list.
        const bool refused = s.messages == 1 && m_prompts.shown.last().text == kOutOfRange &&
                             s.text_after == QStringLiteral("1") && s.edit_focused &&
                             now.start == before.start && now.size() == before.size();
        if (!refused) return kWrong;
        return std::nullopt;
    }

    // Goes through the window's own command, which also updates the menu mark and the scroll bars.
    // That command is a toggle, hence the check: calling it when the state is already right would
    // reverse it.
    void set_word_wrap(bool on) {
        if (editor().word_wrap() != on) window().toggle_word_wrap();
    }

private slots:
    // The dialog belongs to the window, so the pointer has to be fetched again for each new
    // window; the one from the previous test is dangling.
    void init() {
        QVERIFY(open_window());
        m_dialog = m_window->go_to_line_dialog();
    }
    void cleanup() { close_window(); }

    void go_to_line_on_hard_rows() {
        set_word_wrap(false);
        // With two bytes for each break the rows start at 0, 5 + 2 = 7 and 7 + 2 = 9, which are
        // the carets expected below.
        editor().load_text("aaaaa\r\n\r\nbbbbbbb");  // rows of 5, 0 and 7 bytes
        struct Case {
            const char* typed;
            // Empty means refused. The table fixes the number syntax: leading blanks and a sign
            // are accepted, "$", "x" and "0x" introduce hexadecimal, and anything after the
            // digits, even a blank, is refused. Zero and negative numbers go to offset 0.
            // 2147483648 no longer fits a signed 32-bit number and is refused, like 2147483647,
            // which is merely past the last row.
            std::optional<std::size_t> caret;
        } cases[] = {
            {"3", 9},    {"2", 7},   {"1", 0},           {"0", 0},           {"-4", 0},          {"4", {}},
            {"abc", {}}, {"", {}},   {"3 ", {}},         {"3a", {}},         {"$3", 9},          {"x3", 9},
            {"X3", 9},   {"0x3", 9}, {"0X2", 7},         {"  3", 9},         {"+3", 9},          {"-$1", 0},
            {"$", {}},   {"0x", {}}, {"2147483647", {}}, {"-2147483648", 0}, {"2147483648", {}},
        };
        for (const auto& c : cases) QVERIFY2(go_to(QString::fromLatin1(c.typed)) == c.caret, c.typed);
    }

    void go_to_line_counts_bytes_not_characters() {
        set_word_wrap(false);
        // Row 2 starts at 4 + 2 = 6 and row 3 at 6 + 1 + 2 = 9. Counting characters would give 4
        // for row 2, and a lead byte that swallowed the following "\r" would lose the second
        // break.
        editor().load_text("\xD6\xD0\xCE\xC4\r\n\x81\r\nx");  // "中文", a lone lead byte, "x"
        QCOMPARE(go_to("2"), std::optional<std::size_t>(6));
        QCOMPARE(go_to("3"), std::optional<std::size_t>(9));
        // A full-width digit is no digit.
        QCOMPARE(go_to(QStringLiteral("３")), std::optional<std::size_t>());
    }

    void go_to_line_on_an_empty_editor() {
        QCOMPARE(editor().row_count(), RowIndex{0});
        QCOMPARE(go_to("1"), std::optional<std::size_t>());
        QCOMPARE(go_to("0"), std::optional<std::size_t>(0));
    }

    void final_empty_row_is_not_a_row() {
        set_word_wrap(false);
        editor().load_text("ab\r\ncd\r\n");
        QCOMPARE(go_to("2"), std::optional<std::size_t>(4));
        QCOMPARE(go_to("3"), std::optional<std::size_t>());
    }

    void rows_of_any_length_are_whole() {
        set_word_wrap(false);
        // The second row starts at 5000 + 2 = 5002; a row cut at some buffer length would give a
        // smaller offset.
        editor().load_text(Bytes(5000, 'a') + "\r\nb");
        QCOMPARE(go_to("2"), std::optional<std::size_t>(5002));
    }

    void go_to_line_with_word_wrap_lands_on_display_rows() {
        // Relies on a new window having wrapping on, so nothing is switched here.
        QVERIFY(editor().word_wrap());
        editor().load_text(Bytes(400, 'w') + "\r\nend");  // wider than the editor
        const kelpo::ByteLines rows = editor().rows();
        const RowIndex n = rows.count();
        // At least two display rows for the long line and one for "end". With fewer the line has
        // not wrapped and the checks below would prove nothing about soft breaks.
        QVERIFY(n >= 3);
        QCOMPARE(editor().row_count(), n);
        // The second display row starts right after the first: a soft break holds no bytes.
        QCOMPARE(go_to("2"), std::optional<std::size_t>(rows.get(0).size()));
        // The last display row is "end", which starts after 400 letters and a two-byte break, at
        // 402, however many rows the width produces.
        QCOMPARE(go_to(QString::number(n)), std::optional<std::size_t>(402));
        QCOMPARE(go_to(QString::number(n + 1)), std::optional<std::size_t>());
        // The caret is shown where it went.
        QVERIFY(memo()->viewport()->rect().contains(editor().caret_rect().center()));
    }

    void row_starts_agree_with_the_rows() {
        const Bytes word = "\xD6\xD0\xCE\xC4 word ";  // "中文 word "
        Bytes text;
        // Each word is 10 bytes, so this makes one hard row of 600 bytes in which soft breaks can
        // fall beside two-byte characters.
        for (int i = 0; i < 60; ++i) text += word;
        text += "\r\n\r\nshort\r\n" + Bytes(300, '\xB0') + "\r\n";  // "\xB0" alone is no character
        editor().load_text(text);
        for (const bool wrap : {true, false}) {
            set_word_wrap(wrap);
            const kelpo::ByteLines rows = editor().rows();
            QCOMPARE(editor().row_count(), rows.count());
            std::size_t previous = 0;
            for (RowIndex k = 0; k < rows.rows(); ++k) {
                const std::size_t start = editor().row_start(k);
                // Row starts must move forward; standing still is tolerated only after an empty
                // row.
                QVERIFY(k == 0 || start > previous || rows.get(k - 1).empty());
                // Cutting the text at row_start() must give the bytes that rows() reports, which
                // ties the two ways of finding a row to each other.
                QCOMPARE(Bytes(text.substr(start, rows.get(k).size())), rows.get(k));
                previous = start;
            }
            // The index one past the last row is allowed and gives the end of the text.
            QCOMPARE(editor().row_start(rows.rows()), text.size());
            // The text has four hard rows, plus the empty one after its last break, so a count
            // above 5 can only come from soft breaks.
            if (wrap) QVERIFY(rows.count() > 5);
        }
    }

    void enter_acts_as_ok_and_esc_closes_nothing() {
        set_word_wrap(false);
        editor().load_text("a\r\nb\r\nc");
        for (const Confirm how : {Confirm::ReturnKey, Confirm::KeypadEnter}) {
            // Put back for each key, so that offset 6, the start of "c", shows that this key moved
            // the caret and not the one before.
            editor().set_caret(0);
            const Showing s = show_dialog([&](GoToLineDialog& d) { enter(d, "3", how); });
            QVERIFY(s.closed);
            QCOMPARE(editor().caret(), std::size_t{6});
        }
        // Enter on a number out of range asks again, like OK.
        Showing s = show_dialog([&](GoToLineDialog& d) { enter(d, "9", Confirm::ReturnKey); });
        QVERIFY(!s.closed);
        QCOMPARE(s.messages, 1);
        QCOMPARE(s.text_after, QStringLiteral("1"));

        editor().set_caret(3);
        s = show_dialog([&](GoToLineDialog& d) {
            // Escape is tried on the edit, on a button and on the dialog itself, since each of
            // them could handle the key in its own way.
            QTest::keyClick(d.line_edit(), Qt::Key_Escape);
            d.ok_button()->setFocus();
            QTest::keyClick(d.ok_button(), Qt::Key_Escape);
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        QVERIFY(!s.closed);
        QCOMPARE(s.messages, 0);
        QCOMPARE(editor().caret(), std::size_t{3});  // then Cancel: the caret stays

        s = show_dialog([&](GoToLineDialog& d) {
            d.line_edit()->setText("3");
            QTest::mouseClick(d.cancel_button(), Qt::LeftButton);
        });
        QVERIFY(s.closed);
        QCOMPARE(editor().caret(), std::size_t{3});
    }

    void dialog_opens_below_the_main_window_corner_modally() {
        // Two different corners, so a fixed or centred position cannot pass: (120, 80) must give
        // (130, 125) and (333, 211) must give (343, 256).
        for (const QPoint corner : {QPoint(120, 80), QPoint(333, 211)}) {
            window().move(corner);
            QCOMPARE(window().pos(), corner);
            const Showing s = show_dialog([](GoToLineDialog&) {});
            QVERIFY(s.ran);
            QVERIFY(s.modal);
            QCOMPARE(s.position, corner + QPoint(10, 45));
        }
    }

    void dialog_as_designed_and_keeps_its_text() {
        GoToLineDialog& dialog = *m_dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("转到下列行"));
        QCOMPARE(dialog.size(), QSize(212, 66));  // 220 x 100 with the frame and caption
        QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(dialog.line_edit()->geometry(), QRect(16, 16, 89, 21));
        QCOMPARE(dialog.ok_button()->geometry(), QRect(128, 16, 73, 20));
        QCOMPARE(dialog.cancel_button()->geometry(), QRect(128, 40, 73, 20));
        QCOMPARE(dialog.ok_button()->text(), QStringLiteral("确定"));
        QCOMPARE(dialog.cancel_button()->text(), QStringLiteral("取消"));
        for (const QPushButton* b : {dialog.ok_button(), dialog.cancel_button()}) {
            // With no default button, Enter in the edit cannot reach OK by way of one; the Enter
            // test above covers that key.
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
            QCOMPARE(b->font().pixelSize(), 12);
        }
        QCOMPARE(dialog.font().pixelSize(), 11);
        QCOMPARE(dialog.line_edit()->nextInFocusChain(), dialog.ok_button());
        QCOMPARE(dialog.ok_button()->nextInFocusChain(), dialog.cancel_button());

        editor().load_text("a\r\nb\r\nc");
        Showing s = show_dialog([](GoToLineDialog& d) { enter(d, "2"); });
        QCOMPARE(s.offered, QStringLiteral("1"));
        QVERIFY(s.closed);
        s = show_dialog([](GoToLineDialog& d) {
            // The last text comes back selected, so typing replaces it.
            QCOMPARE(d.line_edit()->selectedText(), QStringLiteral("2"));
            QCOMPARE(QApplication::focusWidget(), d.line_edit());
            // Replaces the selected "2" by "7". The text has three rows, so OK is refused and the
            // edit goes back to "1", which the next showing then offers even though this one ended
            // with Cancel.
            QTest::keyClicks(d.line_edit(), "7");
            QTest::mouseClick(d.ok_button(), Qt::LeftButton);
        });
        QCOMPARE(s.offered, QStringLiteral("2"));
        QVERIFY(!s.closed);  // 7 is out of range
        s = show_dialog([](GoToLineDialog&) {});
        QCOMPARE(s.offered, QStringLiteral("1"));
    }

    void undo_goes_back_one_command_at_a_time() {
        const Bytes original = "one\r\ntwo\r\nthree";
        // Selections are given as start and end offsets: {1, 7} cuts "ne\r\ntw" and leaves
        // "oo\r\nthree". The paste case also shows each "\n" of the clipboard arriving as "\r\n".
        // Restoring when nothing has been reshaped leaves an empty text, and that too must be
        // undoable.
        struct Case {
            const char* name;
            ByteRange selection;
            std::function<void(EditTest&)> command;
            Bytes after;
        } cases[] = {
            {"typing",
             {3, 3},
             [](EditTest& t) { QTest::keyClicks(t.memo(), "xyz"); },
             "onexyz\r\ntwo\r\nthree"},
            {"cut", {1, 7}, [](EditTest& t) { t.window().cut(); }, "oo\r\nthree"},
            {"paste over a selection",
             {5, 8},
             [](EditTest& t) {
                 QApplication::clipboard()->setText("p\nq\nr");
                 t.window().paste();
             },
             "one\r\np\r\nq\r\nr\r\nthree"},
            {"delete a selection",
             {0, 5},
             [](EditTest& t) { t.window().delete_selection(); },
             "two\r\nthree"},
            {"restore", {0, 0}, [](EditTest& t) { t.window().restore_before_reshape(); }, ""},
        };
        for (const auto& c : cases) {
            editor().load_text(original);
            window().set_modified(false);
            editor().set_selection(c.selection);
            c.command(*this);
            QVERIFY2(editor().text() == c.after, c.name);
            QVERIFY2(window().is_modified(), c.name);
            window().undo();
            QVERIFY2(editor().text() == original, c.name);
            // One undo has to use up the whole history. Three typed letters that each made their
            // own step would fail here, or already at the text comparison above.
            QVERIFY2(!editor().can_undo(), c.name);
        }
    }

    void commands_with_nothing_to_act_on_do_nothing() {
        editor().load_text("abc");
        window().set_modified(false);
        // A marker: cut or copy without a selection must leave the clipboard as it was, not empty
        // it.
        QApplication::clipboard()->setText("kept");
        editor().set_caret(1);
        window().undo();
        window().delete_selection();
        // With a bare caret the Delete key is expected to remove nothing: the "b" after the caret
        // stays.
        QTest::keyClick(memo(), Qt::Key_Delete);
        window().cut();
        window().copy();
        QCOMPARE(editor().text(), Bytes("abc"));
        QCOMPARE(editor().caret(), std::size_t{1});
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!window().is_modified());
        QVERIFY(!editor().can_undo());
    }

    // Text from another program: a zero is dropped, escape-range characters and lone
    // surrogates are no character, every kind of break is one break.
    void pasted_text_from_elsewhere_brings_no_zero_and_no_raw_byte() {
        // Strings with a zero inside or a lone surrogate are given with their length, because
        // fromUtf16() without one stops at the first zero. The characters U+F70D and U+F70A must
        // not turn into a real carriage return and line feed; each becomes "?".
        struct Case {
            const char* name;
            QString clipboard;
            Bytes inserted;
        } cases[] = {
            {"zero_dropped", QString::fromUtf16(u"A\u0000B", 3), "AB"},
            {"only_zeros", QString(3, QChar(0)), ""},
            {"escapes_of_a_break", QString::fromUtf16(u"\uF70D\uF70A"), "??"},
            {"escape_of_a_high_byte", QString::fromUtf16(u"x\uF780\uF7FFy"), "x??y"},
            {"breaks", QString::fromUtf16(u"a\r\nb\rc\u2028d\u2029e\nf"), "a\r\nb\r\nc\r\nd\r\ne\r\nf"},
            // A character GBK lacks takes its four-byte GB18030 form.
            {"gbk_and_others", QString::fromUtf16(u"\u4E2D\U0001F600"), "\xD6\xD0\x94\x39\xFC\x36"},
            {"lone_surrogate",
             QString::fromUtf16(u"a\xD83D"
                                u"b",
                                3),
             "a?b"},
        };
        for (const auto& c : cases) {
            editor().load_text("[]");
            // The caret stands between the brackets, so the comparison also shows that the paste
            // landed there and left its neighbours alone.
            editor().set_caret(1);
            QApplication::clipboard()->setText(c.clipboard);
            window().paste();
            QCOMPARE(QByteArray::fromStdString(editor().text()),
                     QByteArray::fromStdString("[" + c.inserted + "]"));
        }
    }

    // A copy inside Kelpo carries its bytes: bytes that are no character come back as they were.
    void copy_and_paste_inside_kelpo_keeps_every_byte() {
        // Holds bytes that form no character, a bare "\n" and a lead byte at the very end. Going
        // through Unicode would lose them: the paste test above shows a bare "\n" becoming "\r\n".
        const Bytes bytes = "a\x80\xFF\r\n\xD6\xD0\n\r\n\x81";
        editor().load_text(bytes);
        window().select_all();
        window().copy();
        editor().load_text("<>");
        editor().set_caret(1);
        window().paste();
        QCOMPARE(QByteArray::fromStdString(editor().text()), QByteArray::fromStdString("<" + bytes + ">"));
    }

    void typed_zero_and_escape_characters_do_not_become_bytes() {
        editor().load_text("");
        for (const char16_t c : u"a\u0000b\uF70Ac") {
            // The loop also visits the literal's terminating zero. At the zero after "a" the text
            // is one byte long, so that zero is sent; at the final one the text is "ab?c", four
            // bytes, and the loop ends.
            if (c == u'\0' && editor().text().size() > 1) break;  // the literal's own end
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(memo(), &press);
        }
        QCOMPARE(QByteArray::fromStdString(editor().text()), QByteArray("ab?c"));
        QInputMethodEvent commit;
        // The length is given because of the zero in the middle. An input method's commit must
        // follow the same rules as typed keys: the zero vanishes and U+F70D becomes "?".
        commit.setCommitString(QString::fromUtf16(u"\u4E2D\u0000\uF70D", 3));
        QApplication::sendEvent(memo(), &commit);
        QCOMPARE(QByteArray::fromStdString(editor().text()), QByteArray("ab?c\xD6\xD0?"));
    }

    void select_all_and_copy_change_nothing() {
        // Six bytes: two for the character, one for "a", two for the break and one for "b". The
        // literal is split because "a" would otherwise be read as another hex digit of \xD0.
        editor().load_text("\xD6\xD0"
                           "a\r\nb");
        window().set_modified(false);
        window().select_all();
        QCOMPARE(editor().selection().start, std::size_t{0});
        QCOMPARE(editor().selection().size(), std::size_t{6});
        window().copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("中a\nb"));
        QVERIFY(!window().is_modified());
    }

    // A four-byte GB18030 character in the window: one arrow key steps over it, Shift+arrow
    // selects it whole, the copy and the input method get it in Unicode (two units past the
    // BMP), Backspace takes it whole, and pasted from elsewhere it is its four bytes again.
    void four_byte_characters_edit_as_one_data() {
        QTest::addColumn<Bytes>("form");
        QTest::addColumn<QString>("text");
        // The first two rows are one character but two UTF-16 units, the third a single unit, so a
        // mix-up of bytes, units and characters shows in at least one row.
        QTest::newRow("emoji") << Bytes("\x94\x39\xFC\x36") << QString::fromUcs4(U"\U0001F600", 1);
        QTest::newRow("Extension B") << Bytes("\x95\x32\x82\x36") << QString::fromUcs4(U"\U00020000", 1);
        QTest::newRow("BMP") << Bytes("\x81\x30\x86\x38") << QString(QChar(char16_t(0xC0)));
    }

    void four_byte_characters_edit_as_one() {
        QFETCH(Bytes, form);
        QFETCH(QString, text);
        editor().load_text("a" + form + "b");
        editor().set_caret(1);
        QTest::keyClick(memo(), Qt::Key_Right);
        // One key press moves from 1 to 1 + 4 = 5, past all four bytes.
        QCOMPARE(editor().caret(), std::size_t{5});
        QTest::keyClick(memo(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(QByteArray::fromStdString(editor().selected_text()), QByteArray::fromStdString(form));
        window().copy();
        QCOMPARE(QApplication::clipboard()->text(), text);
        QCOMPARE(memo()->inputMethodQuery(Qt::ImCurrentSelection).toString(), text);
        editor().set_caret(5);
        QCOMPARE(memo()->inputMethodQuery(Qt::ImSurroundingText).toString(), "a" + text + "b");
        // The input method counts UTF-16 units, not bytes: the caret at byte 5 is position 1 + 2 =
        // 3 for the emoji and 1 + 1 = 2 for the BMP character.
        QCOMPARE(memo()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1 + text.size());
        QTest::keyClick(memo(), Qt::Key_Backspace);
        QCOMPARE(QByteArray::fromStdString(editor().text()), QByteArray("ab"));
        // Setting plain text replaces what Kelpo's own copy left on the clipboard, so this paste
        // has to convert from Unicode. The caret is still at 1 after the Backspace, between "a"
        // and "b".
        QApplication::clipboard()->setText(text);  // as another program puts it
        window().paste();
        QCOMPARE(QByteArray::fromStdString(editor().text()), QByteArray::fromStdString("a" + form + "b"));
    }

    // The character is its glyph on screen: no hex box where its bytes are, as there is for
    // half of one.
    void a_four_byte_character_shows_no_hex_box() {
        // The whole character is at bytes 1 to 4, "b" at 5 and the half character at 6 and 7. The
        // literal is split because "b" and "c" are hex digits.
        editor().load_text("a\x94\x39\xFC\x36"
                           "b\x94\x39"
                           "c");
        editor().set_caret(1);
        const QRect emoji = editor().caret_rect();
        const double box = memo()->advances().box_width();
        const int after = editor().point_of(5).x();
        editor().set_caret(6);
        const QRect half = editor().caret_rect();
        // Moves the caret away from both places before the picture is taken, so its line is not
        // among the pixels examined.
        editor().set_caret(0);
        const QImage shot = memo()->viewport()->grab().toImage();
        const QColor ink = memo()->palette().color(QPalette::Text);
        // The control: a box must be found at the half character, or the checks below would pass
        // with a wrong colour or position.
        QVERIFY(box_frame_at(shot, half, ink));
        for (int k = 0; k < 4; ++k)  // where each of its four boxes would start
            QVERIFY2(!box_frame_at(shot, emoji.translated(static_cast<int>(k * box), 0), ink),
                     qPrintable(QString::number(k)));
        QVERIFY(std::abs(after - emoji.left() - 4 * box) > 1);  // and not their width either
    }

    void word_wrap_toggles_twice_from_start_up() {
        QAction* mark = window().menu_item("word_wrap");
        // Two toggles bring wrapping back on, so both rounds start alike, and the modified flag
        // must come through unchanged whether it was clear or set.
        for (const bool changed : {false, true}) {
            window().set_modified(changed);
            window().toggle_word_wrap();
            QVERIFY(!editor().word_wrap());
            QVERIFY(!mark->isChecked());
            QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            window().toggle_word_wrap();
            QVERIFY(editor().word_wrap());
            QVERIFY(mark->isChecked());
            QCOMPARE(memo()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            QCOMPARE(memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QCOMPARE(window().is_modified(), changed);
        }
        // A command that switched wrapping off and left the mark on: the toggle reads the
        // editor, so it turns wrapping back on.
        editor().set_word_wrap(false);
        window().toggle_word_wrap();
        QVERIFY(editor().word_wrap());
        QVERIFY(mark->isChecked());
    }

    void font_dialog_opens_on_its_own_last_choice() {
        editor().load_text("text");
        window().set_modified(false);
        QFont chosen(QStringLiteral("DejaVu Sans Mono"));
        chosen.setPixelSize(23);
        chosen.setItalic(true);
        // The answers to the font prompts in order: a choice, then a cancel.
        m_prompts.fonts = {chosen, std::nullopt};

        window().choose_font();
        // The prompt records the font the dialog opened with. The first time it is the 11-pixel
        // sans serif default, not the editor's current font.
        QCOMPARE(m_prompts.shown.last().text, kelpo::sans_serif_typeface(11).toString());
        QFont first;
        QVERIFY(first.fromString(m_prompts.shown.last().text));
        QCOMPARE(first.pixelSize(), 11);
        QCOMPARE(first.styleHint(), QFont::SansSerif);
        QCOMPARE(memo()->font(), chosen);
        QVERIFY(!window().is_modified());

        // Cancelled: nothing changes, even when the editor's font was changed meanwhile.
        memo()->setFont(QFont(QStringLiteral("DejaVu Serif"), 30));
        window().set_modified(true);
        window().choose_font();
        QCOMPARE(m_prompts.shown.last().text, chosen.toString());
        QCOMPARE(memo()->font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(window().is_modified());

        window().choose_font();
        // Still the earlier choice: the cancelled dialog did not replace what is remembered.
        QCOMPARE(m_prompts.shown.last().text, chosen.toString());
        QCOMPARE(m_prompts.count("font"), 3);
        QCOMPARE(editor().text(), Bytes("text"));
        QVERIFY(!editor().can_undo());
    }

    void help_commands_hand_their_targets_to_the_shell() {
        kelpo::AppSettings settings;
        settings.maker = "Maker line";
        settings.home_page = "https://home.example.net/kelpo";
        settings.mail_address = "someone@example.net";
        // A window of its own, since the settings are handed over at construction and the
        // fixture's window has already been built.
        FakePrompts prompts;
        MainWindow w(prompts, {}, settings);
        for (const char* item : {"n_homepage", "n_my_email", "n_update", "n_about"})
            w.menu_item(item)->trigger();
        QCOMPARE(prompts.shown.size(), 4);
        // In the order the menu items are triggered. The mail address gets its "mailto:" prefix
        // from the program; the setting holds the bare address.
        const QStringList shell = {"https://home.example.net/kelpo", "mailto:someone@example.net",
                                   "Readme.txt"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(prompts.shown[i].kind, QStringLiteral("shell"));
            QCOMPARE(prompts.shown[i].text, shell[i]);
        }
        QCOMPARE(prompts.shown[3].kind, QStringLiteral("message"));
        QCOMPARE(prompts.shown[3].text.toUtf8(),
                 QByteArray("    \xE5\xA2\xA8\xE8\x88\x9F v1.0     \n\rMaker line\n\r"
                            "https://home.example.net/kelpo"));
        QVERIFY(!w.is_modified());
    }

    void about_names_the_project() {
        window().about();
        QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("message"));
        QCOMPARE(m_prompts.shown.last().caption, QStringLiteral("Kelpo"));
        // The home page is taken from the default settings, so the test follows a change there,
        // while the maker's name is spelled out and has to be changed here as well.
        const kelpo::AppSettings defaults;
        QCOMPARE(m_prompts.shown.last().text, QStringLiteral("    墨舟 v1.0     \n\rKelpo developers\n\r") +
                                                  QString::fromUtf8(defaults.home_page));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The class is declared
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(EditTest)
#include "edit_test.moc"
