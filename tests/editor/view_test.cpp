// The editor view as a person uses it: keys, mouse, wrap, input methods, the clipboard, and
// a line of many megabytes.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>

#include "editor/advance_table.h"
#include "editor/display_codec.h"
#include "editor/row_painter.h"
#include "document/document.h"
#include "editor/wrap.h"
#include "text/gbk/gbk.h"
#include "text/files/text_file.h"
#include "view_fixture.h"

using kelpo::ByteRange;
using kelpo::Bytes;
using kelpo::UndoStep;

// Drives a live editor view with synthetic keys, mouse, input method, drag and clipboard events,
// then compares the text, caret, selection and rows it ends up with. Qt Test calls init before
// each test and each data row, so every case starts from a newly opened view, and cleanup closes
// it. A slot whose name ends in _data fills the table that the slot of the same name reads with
// QFETCH. Most tests load bytes through editor(), act through view() or its viewport, and read the
// result back through editor(). Offsets into the text count bytes, while Qt's input method and
// accessibility interfaces count UTF-16 units, so several tests check the conversion between the
// two.
Q_DECLARE_METATYPE(Bytes)

namespace {

// Two bytes but one character: a caret step over it must move by 2, which is what the offsets in
// the tables below count on.
const Bytes kZhong = "\xD6\xD0";  // 中
const Bytes kWen = "\xCE\xC4";    // 文

// Comparing hex dumps makes a failed QCOMPARE print the differing bytes readably, even where they
// are no valid character.
QByteArray hex(const Bytes& b) { return QByteArray(b.data(), static_cast<qsizetype>(b.size())).toHex(' '); }

// One key as QTest names it, with its modifiers.
struct Key {
    // Ignored when text is set, because press() then sends the character instead.
    Qt::Key key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    // Zero means the key is sent by its code; any other value is sent as a typed character.
    char text = 0;
};

}  // namespace

// A QTest column can only hold a type known to the meta-type system. The macro specializes a Qt
// template, so it has to stand at global scope, outside the unnamed namespace that holds Key.
Q_DECLARE_METATYPE(std::vector<Key>)

class ViewTest : public QObject, protected ViewFixture {
    Q_OBJECT

    void press(const std::vector<Key>& keys) {
        // The keys go out one by one, in order, to the view itself and not to its viewport, which
        // is where the mouse tests send theirs.
        for (const Key& k : keys) {
            if (k.text) QTest::keyClick(&view(), k.text, k.mods);
            else QTest::keyClick(&view(), k.key, k.mods);
        }
    }

private slots:
    // A failed QVERIFY here makes Qt Test skip the test function, so no test runs on a view that
    // did not open.
    void init() { QVERIFY(open_view()); }
    void cleanup() { close_view(); }

    // Each row gives the text and caret to start from, the keys to press, then the expected text,
    // selection start and selection length. With a length of 0 the start is simply the caret.
    void keys_data() {
        QTest::addColumn<Bytes>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<std::vector<Key>>("keys");
        QTest::addColumn<Bytes>("after");
        QTest::addColumn<int>("sel_start");
        QTest::addColumn<int>("sel_length");
        const auto S = Qt::ShiftModifier;
        const auto C = Qt::ControlModifier;
        QTest::newRow("typing") << Bytes("") << 0
                                << std::vector<Key>{{Qt::Key_A, {}, 'a'}, {Qt::Key_B, {}, 'b'}} << Bytes("ab")
                                << 2 << 0;
        QTest::newRow("Backspace takes a whole character")
            << "a" + kZhong << 3 << std::vector<Key>{{Qt::Key_Backspace}} << Bytes("a") << 1 << 0;
        QTest::newRow("Delete takes a whole character")
            << kZhong + "b" << 0 << std::vector<Key>{{Qt::Key_Delete}} << Bytes("b") << 0 << 0;
        // Offset 3 is just after the LF. Both bytes of the break go, so the caret lands at 1, not
        // 2.
        QTest::newRow("Backspace takes a line break whole")
            << Bytes("a\r\nb") << 3 << std::vector<Key>{{Qt::Key_Backspace}} << Bytes("ab") << 1 << 0;
        QTest::newRow("Enter inserts CR LF")
            << Bytes("ab") << 1 << std::vector<Key>{{Qt::Key_Return}} << Bytes("a\r\nb") << 3 << 0;
        QTest::newRow("Tab inserts a tab")
            << Bytes("ab") << 1 << std::vector<Key>{{Qt::Key_Tab}} << Bytes("a\tb") << 2 << 0;
        // From 3, before b, the caret goes to 1, before the CR; it never rests at 2, between CR
        // and LF.
        QTest::newRow("Left steps over CR LF")
            << Bytes("a\r\nb") << 3 << std::vector<Key>{{Qt::Key_Left}} << Bytes("a\r\nb") << 1 << 0;
        QTest::newRow("Shift+Right selects a whole character")
            << kZhong + kWen << 0 << std::vector<Key>{{Qt::Key_Right, S}} << kZhong + kWen << 0 << 2;
        // None of the three bytes forms a pair with its neighbour, so Right goes from 0 to 1 and
        // Shift+Right then selects byte 1 alone.
        QTest::newRow("lone bytes move one at a time")
            << Bytes("\x80\xFF\x81") << 0 << std::vector<Key>{{Qt::Key_Right}, {Qt::Key_Right, S}}
            << Bytes("\x80\xFF\x81") << 1 << 1;
        QTest::newRow("Ctrl+Right goes to the next word")
            << Bytes("one two") << 0 << std::vector<Key>{{Qt::Key_Right, C}} << Bytes("one two") << 4 << 0;
        QTest::newRow("Ctrl+Left goes to the word's start")
            << Bytes("one two") << 6 << std::vector<Key>{{Qt::Key_Left, C}} << Bytes("one two") << 4 << 0;
        // The two wide characters form one word of 4 bytes, and the change to Latin letters ends
        // it although no space stands between.
        QTest::newRow("Ctrl+Shift+Right selects CJK up to Latin")
            << kZhong + kWen + "ab" << 0 << std::vector<Key>{{Qt::Key_Right, C | S}} << kZhong + kWen + "ab"
            << 0 << 4;
        // The second line starts at offset 4. Home goes from 5 to 4, and Shift+End extends to 7,
        // giving a selection of 3 bytes.
        QTest::newRow("Home and Shift+End")
            << Bytes("xx\r\nabc") << 5 << std::vector<Key>{{Qt::Key_Home}, {Qt::Key_End, S}}
            << Bytes("xx\r\nabc") << 4 << 3;
        QTest::newRow("Ctrl+Home and Ctrl+Shift+End")
            << Bytes("a\r\nb\r\nc") << 4 << std::vector<Key>{{Qt::Key_Home, C}, {Qt::Key_End, C | S}}
            << Bytes("a\r\nb\r\nc") << 0 << 7;
        // The second line starts at 5, so column 2 there is offset 7.
        QTest::newRow("Down keeps the column")
            << Bytes("abc\r\nabc") << 2 << std::vector<Key>{{Qt::Key_Down}} << Bytes("abc\r\nabc") << 7 << 0;
        // The rows start at 0, 6 and 9. The first Down can get no further than the end of the
        // short row at 7, yet the second lands at 9 + 3 = 12: the wanted column is remembered, not
        // taken from where the caret stopped.
        QTest::newRow("Down then Up through a short row keeps the column")
            << Bytes("abcd\r\na\r\nabcd") << 3 << std::vector<Key>{{Qt::Key_Down}, {Qt::Key_Down}}
            << Bytes("abcd\r\na\r\nabcd") << 12 << 0;
        // The character is sent along with the Alt modifier, so the view has to refuse it by the
        // modifier and not by a lack of text.
        QTest::newRow("Alt+letter never types")
            << Bytes("x") << 1 << std::vector<Key>{{Qt::Key_A, Qt::AltModifier, 'a'}} << Bytes("x") << 1 << 0;
        QTest::newRow("typing replaces the selection")
            << Bytes("abc") << 0
            << std::vector<Key>{{Qt::Key_Right, S}, {Qt::Key_Right, S}, {Qt::Key_Z, {}, 'z'}} << Bytes("zc")
            << 1 << 0;
        // The anchor is 7. The first Shift+Up moves the caret to 2, and the second finds no row
        // above and leaves it there, so the selection runs from 2 to 7.
        QTest::newRow("Up on the first row stays, Shift+Up keeps the anchor")
            << Bytes("abc\r\nabc") << 7 << std::vector<Key>{{Qt::Key_Up, S}, {Qt::Key_Up, S}}
            << Bytes("abc\r\nabc") << 2 << 5;
        // The keys select bytes 1 to 3. A plain Left collapses that to its start, 1, rather than
        // stepping one character back from the caret at 3 to 2.
        QTest::newRow("Left with a selection goes to its start")
            << Bytes("abcd") << 1 << std::vector<Key>{{Qt::Key_Right, S}, {Qt::Key_Right, S}, {Qt::Key_Left}}
            << Bytes("abcd") << 1 << 0;
        // Copying leaves the text as it is: End goes to 2 and the pasted a makes it 3 bytes long,
        // with the caret after the paste.
        QTest::newRow("Ctrl+Insert then Shift+Insert pastes a copy")
            << Bytes("ab") << 0
            << std::vector<Key>{{Qt::Key_Right, S}, {Qt::Key_Insert, C}, {Qt::Key_End}, {Qt::Key_Insert, S}}
            << Bytes("aba") << 3 << 0;
        QTest::newRow("Shift+Delete cuts")
            << Bytes("ab") << 0
            << std::vector<Key>{{Qt::Key_Right, S}, {Qt::Key_Delete, S}, {Qt::Key_End}, {Qt::Key_Insert, S}}
            << Bytes("ba") << 2 << 0;
        // Two Backspaces leave "a". A single Ctrl+Z brings back both characters and the caret at
        // 3, which fails if each key made its own undo step.
        QTest::newRow("Backspace joins the erasing into one undo step")
            << Bytes("abc") << 3 << std::vector<Key>{{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Z, C}}
            << Bytes("abc") << 3 << 0;
        QTest::newRow("a selected line break is erased whole")
            << Bytes("a\r\nb") << 1 << std::vector<Key>{{Qt::Key_Right, S}, {Qt::Key_Delete}} << Bytes("ab")
            << 1 << 0;
        // 94 39 FC 36 is U+1F600, 95 32 82 36 U+20000, 81 30 86 38 U+00C0: one character each.
        const Bytes emoji = "\x94\x39\xFC\x36", ext_b = "\x95\x32\x82\x36", bmp = "\x81\x30\x86\x38";
        // The caret goes from 1 to 1 + 4 = 5, past all four bytes in one step.
        QTest::newRow("Right steps over a four-byte character")
            << "a" + emoji + "b" << 1 << std::vector<Key>{{Qt::Key_Right}} << "a" + emoji + "b" << 5 << 0;
        QTest::newRow("Left steps over a four-byte character")
            << "a" + ext_b + "b" << 5 << std::vector<Key>{{Qt::Key_Left}} << "a" + ext_b + "b" << 1 << 0;
        QTest::newRow("Backspace takes a four-byte character whole")
            << "a" + emoji + "b" << 5 << std::vector<Key>{{Qt::Key_Backspace}} << Bytes("ab") << 1 << 0;
        QTest::newRow("Delete takes a four-byte character whole")
            << "a" + bmp + "b" << 1 << std::vector<Key>{{Qt::Key_Delete}} << Bytes("ab") << 1 << 0;
        QTest::newRow("Shift+Right selects a four-byte character whole")
            << emoji + emoji << 0 << std::vector<Key>{{Qt::Key_Right, S}} << emoji + emoji << 0 << 4;
        // The text is 2 + 4 bytes long. From its end at 6 the selection extends back to 2, the
        // start of the form.
        QTest::newRow("Shift+Left selects a four-byte character whole")
            << kZhong + emoji << 6 << std::vector<Key>{{Qt::Key_Left, S}} << kZhong + emoji << 2 << 4;
        // The bytes 94 39 D6 D0 are no four-byte form because the last is not a digit byte, and 39
        // cannot end a pair. So Right goes to 1, then 2, and Shift+Right takes the next pair
        // whole.
        QTest::newRow("half a four-byte form moves byte by byte")
            << Bytes("\x94\x39") + kZhong << 0
            << std::vector<Key>{{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Right, S}}
            << Bytes("\x94\x39") + kZhong << 2 << 2;
        // The bytes have the shape of a four-byte form, lead, digit, lead, digit, but stand for no
        // character, so each one is a caret stop of its own.
        QTest::newRow("a form that is no character moves byte by byte")
            << Bytes("\x85\x30\x81\x30") << 0 << std::vector<Key>{{Qt::Key_Right}, {Qt::Key_Right, S}}
            << Bytes("\x85\x30\x81\x30") << 1 << 1;
        QTest::newRow("Ctrl+Z then Ctrl+Y")
            << Bytes("") << 0 << std::vector<Key>{{Qt::Key_A, {}, 'a'}, {Qt::Key_Z, C}, {Qt::Key_Y, C}}
            << Bytes("a") << 1 << 0;
    }

    // Runs once per table row. The caret is set after the load, so a row's starting offset refers
    // to the text just loaded.
    void keys() {
        QFETCH(Bytes, text);
        QFETCH(int, caret);
        QFETCH(std::vector<Key>, keys);
        editor().load_text(text);
        editor().set_caret(static_cast<std::size_t>(caret));
        press(keys);
        // after_of() compares the selection with the row's last two columns before it hands back
        // the expected text, so this one line checks text, caret and selection.
        QCOMPARE(hex(editor().text()), hex(after_of()));
    }

    void wheel_and_page_keys_scroll() {
        Bytes text;
        // Each line is 5 bytes with its CR LF, which lets the checks below turn a caret offset
        // into a row number by dividing by 5.
        for (int i = 0; i < 200; ++i) text += "row\r\n";
        editor().load_text(text);
        QScrollBar* v = view().verticalScrollBar();
        QCOMPARE(v->value(), 0);
        QTest::keyClick(&view(), Qt::Key_PageDown);
        QVERIFY(v->value() > 0);
        QVERIFY(editor().caret() > 0);
        // Kept so that the wheel step further down can be measured against the position one page
        // leaves behind.
        const int after_page = v->value();
        // The caret moves by the rows that show, and back.
        const std::size_t paged = editor().caret();
        // A remainder of 0 means the caret stayed in column 0 while paging.
        QCOMPARE(paged % 5, std::size_t{0});
        // A page is the whole rows that fit, less one, so one row stays in sight as an overlap.
        // With a viewport 405 high and lines of 20, for example, 20 rows fit and the caret moves
        // 19.
        QCOMPARE(static_cast<int>(paged / 5),
                 view().viewport()->height() / view().advances().line_height() - 1);
        QTest::keyClick(&view(), Qt::Key_PageUp);
        QCOMPARE(editor().caret(), std::size_t{0});
        // Goes back to the scroll position of after_page, so any further movement comes from the
        // wheel alone.
        QTest::keyClick(&view(), Qt::Key_PageDown);
        // An angle of -120 is one standard notch towards the user, which scrolls down. The pixel
        // delta is left null, so the view has only the angle to go by.
        QWheelEvent wheel(QPointF(10, 10), view().viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view().viewport(), &wheel);
        QVERIFY(v->value() > after_page);
    }

    // Lines measured while the view idles add rows above the top; the same text stays on top.
    void the_top_row_stays_while_lines_are_measured() {
        Bytes line;
        for (int i = 0; i < 60; ++i) line += kZhong;  // wraps into several rows
        Bytes text;
        for (int i = 0; i < 3000; ++i) text += line + "\r\n";
        editor().set_word_wrap(true);
        editor().load_text(text);
        // This has to be asked before the event loop runs again. If the load had measured
        // everything at once, no rows would be added later and the test would prove nothing.
        QVERIFY(!view().layout_complete());
        // Each line is 60 × 2 + 2 = 122 bytes, so this is offset 244,000, well below lines that
        // are still unmeasured.
        const std::size_t line_start = 2000 * (line.size() + 2);
        editor().set_caret(line_start);
        editor().ensure_caret_visible();
        const QPoint before = view().point_of(line_start);
        // qWaitFor keeps processing events, which gives the view the idle time in which it
        // measures the remaining lines.
        QVERIFY(QTest::qWaitFor([&] { return view().layout_complete(); }));
        // Rows found above push the line's row number up; its place on the screen must not change
        // by even a pixel.
        QCOMPARE(view().point_of(line_start), before);
        const double room = view().wrap_room();
        // The expected count comes from calling the wrap function directly with the view's own
        // room and widths, so the font and window size are not fixed in the test.
        const std::size_t per_line = kelpo::wrap_row_starts(line, room, view().advances().widths()).size();
        QVERIFY(per_line > 1);
        // All lines are equal, so the total is a plain multiple. The CR LF that ends the text adds
        // no further empty row.
        QCOMPARE(editor().row_count(), static_cast<kelpo::RowIndex>(3000 * per_line));
    }

    void menu_keys_win_over_the_view() {
        // Hands over two of the keys tried below. The others, Left and a plain A, are not in the
        // list and must stay with the view.
        view().set_menu_keys({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::Key_Delete)});
        for (const auto& [key, mods, menu] : {std::tuple{Qt::Key_Z, Qt::ControlModifier, true},
                                              std::tuple{Qt::Key_Delete, Qt::NoModifier, true},
                                              std::tuple{Qt::Key_Left, Qt::NoModifier, false},
                                              std::tuple{Qt::Key_A, Qt::NoModifier, false}}) {
            // Qt sends ShortcutOverride before it looks for a matching shortcut. A widget that
            // accepts it gets the key as an ordinary press; one that does not leaves it to the
            // menu.
            QKeyEvent e(QEvent::ShortcutOverride, key, mods,
                        key == Qt::Key_A ? QStringLiteral("a") : QString());
            QApplication::sendEvent(&view(), &e);
            QCOMPARE(e.isAccepted(), !menu);
        }
    }

    void mouse_click_drag_double_click() {
        // The first line takes bytes 0 to 8 with its CR LF, so the two wide characters start at 9
        // and 11.
        editor().load_text("one two\r\n" + kZhong + kWen + " x");
        // The text starts inside the margins; a click in the top margin is on the first row.
        QCOMPARE(view().point_of(0),
                 QPoint(kelpo::SourceMemoView::kLeftMargin, kelpo::SourceMemoView::kTopMargin));
        QCOMPARE(view().point_of(9).y(), kelpo::SourceMemoView::kTopMargin + view().advances().line_height());
        // The y of 1 lies in the top margin, above the text, while the x still picks the character
        // at offset 2.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(centre_of(2).x(), 1));
        QCOMPARE(editor().caret(), std::size_t{2});
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, centre_of(4));
        QCOMPARE(editor().caret(), std::size_t{4});
        // Shift keeps the anchor at 4 from the click before and extends to 11, so 7 bytes are
        // selected across the line break.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, Qt::ShiftModifier, centre_of(9 + 2));
        QCOMPARE(editor().selection().start, std::size_t{4});
        QCOMPARE(editor().selection().size(), std::size_t{7});
        // The move comes between press and release and so is taken as a drag; the press sets the
        // anchor at 0, replacing the selection made above.
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, centre_of(0));
        QTest::mouseMove(view().viewport(), centre_of(2));
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, centre_of(2));
        QCOMPARE(editor().selection().start, std::size_t{0});
        QCOMPARE(editor().selection().size(), std::size_t{2});
        QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, centre_of(5));
        QCOMPARE(hex(editor().selected_text()), hex("two"));
        // A double-click on the first wide character selects its neighbour as well and stops at
        // the space.
        QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, centre_of(9));
        QCOMPARE(hex(editor().selected_text()), hex(kZhong + kWen));
    }

    // The caret blinks at the platform's rate while the view has the focus, shows at once after
    // a key or on taking the focus, and is not drawn without the focus.
    void caret_blinks_while_focused() {
        // The flash time belongs to the whole application, so it is saved here and put back at the
        // end.
        const int flash = QApplication::cursorFlashTime();
        // The value covers one full cycle, so the caret shows for about 100 ms and is hidden for
        // about 100 ms, short enough to watch several changes.
        QApplication::setCursorFlashTime(200);
        editor().load_text("a    ");  // the caret between spaces, clear of any glyph
        editor().set_caret(2);
        QTest::keyClick(&view(), Qt::Key_Right);
        QCOMPARE(editor().caret(), std::size_t{3});
        // Grabs the viewport and looks at the pixel in the middle of the caret's rectangle. Only
        // spaces lie around it, so a dark pixel there can only be the caret.
        const auto caret_drawn = [&] {
            const QImage shot = view().viewport()->grab().toImage();
            return qGray(shot.pixel(editor().caret_rect().center())) < 128;
        };
        QVERIFY(caret_drawn());
        // The three waits follow one another: hidden, shown, hidden. A caret that vanished once
        // and stayed away would fail the second.
        QTRY_VERIFY_WITH_TIMEOUT(!caret_drawn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(caret_drawn(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!caret_drawn(), 3000);
        // Pressed just after the caret was seen hidden, so finding it drawn at once shows that the
        // key restarts the blinking and did not merely meet its visible half.
        QTest::keyClick(&view(), Qt::Key_Left);
        QVERIFY(caret_drawn());
        view().clearFocus();
        // Six waits of 50 ms cover 300 ms, more than one full cycle of 200, so a caret still
        // blinking would be caught in its visible half.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(50);
            QVERIFY(!caret_drawn());
        }
        view().setFocus();
        QVERIFY(caret_drawn());
        QApplication::setCursorFlashTime(flash);
    }

    // A click lands before or after a four-byte character, never inside it; a double-click
    // selects the run of wide characters it is in.
    void mouse_on_four_byte_characters() {
        // In the loaded text the two forms take bytes 1 to 4 and 5 to 8, with a space after them.
        const Bytes emoji = "\x94\x39\xFC\x36";
        editor().load_text("a" + emoji + emoji + " x");
        const int left = view().point_of(1).x(), right = view().point_of(5).x();
        // The glyph must be wide enough for its quarter points to lie clearly on either side of
        // the middle.
        QVERIFY(right - left > 4);
        const int y = centre_of(1).y();
        // A quarter of the way in is nearer the left edge, so the caret goes to 1; the next click,
        // a quarter from the right edge, goes to 5.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(left + (right - left) / 4, y));
        QCOMPARE(editor().caret(), std::size_t{1});
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(right - (right - left) / 4, y));
        QCOMPARE(editor().caret(), std::size_t{5});
        // Two pixels past the boundary is inside the second form, yet the first is selected with
        // it because the run extends both ways.
        QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, QPoint(right + 2, y));
        QCOMPARE(hex(editor().selected_text()), hex(emoji + emoji));
    }

    void context_menu_offers_the_edit_commands() {
        editor().load_text("abc");
        editor().set_selection(ByteRange::at(0, 2));
        // The view gives the menu up to the caller, so the test owns it and deletes it when the
        // pointer goes out of scope.
        std::unique_ptr<QMenu> menu(view().create_context_menu());
        QStringList captions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) captions << a->text();
        QCOMPARE(captions, (QStringList{"撤销", "剪切", "复制", "粘贴", "删除", "全选"}));
        // Triggering the action runs the command directly, without showing the menu. Bytes 0 and 1
        // are selected, which leaves only c.
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("删除")) a->trigger();
        QCOMPARE(hex(editor().text()), hex("c"));
    }

    // Every command of the menu runs inside the guard the window hands in, which sees what
    // the command throws; the command's own work is done inside it.
    void context_menu_commands_run_inside_the_guard() {
        editor().load_text("abc");
        editor().set_selection(ByteRange::at(0, 2));
        QStringList guarded;
        QString thrown;
        QString caption;
        // Stands in for the window's handler. It notes which caption was triggered, runs the
        // command, then throws on purpose, so the message can be recorded only if the command came
        // back without throwing.
        view().set_command_guard([&](const std::function<void()>& command) {
            guarded << caption;
            try {
                command();
                throw std::runtime_error("after the command");
            } catch (const std::exception& e) {
                thrown = QString::fromLatin1(e.what());
            }
        });
        // The order matters: selecting all comes before deleting, so the last command empties the
        // text and not just the two bytes selected at first.
        for (const char* name : {"复制", "全选", "删除"}) {
            // A new menu is built for each command, so each time the actions pick up the guard
            // that is set now.
            std::unique_ptr<QMenu> menu(view().create_context_menu());
            caption = QString::fromUtf8(name);
            for (QAction* a : menu->actions())
                if (a->text() == caption) a->trigger();
        }
        QCOMPARE(guarded, (QStringList{"复制", "全选", "删除"}));
        QCOMPARE(thrown, QStringLiteral("after the command"));
        QCOMPARE(hex(editor().text()), hex(""));  // all selected, then deleted
        // The guard refers to local variables of this test, so it is taken off before they go out
        // of scope.
        view().set_command_guard({});
    }

    // The view's rows are exactly those of the wrap function over each line.
    void wrap_follows_the_width_function_data() {
        // Each line is long enough to need several rows, and each puts a different kind of break
        // to the test.
        QTest::addColumn<Bytes>("line");
        Bytes cjk, latin, mixed;
        for (int i = 0; i < 100; ++i) cjk += kZhong;
        for (int i = 0; i < 40; ++i) latin += "word ";
        // The byte 80 is followed by a space and so cannot be read as part of a pair; it has to be
        // measured as a box.
        for (int i = 0; i < 30; ++i) mixed += kWen + "ab\x80 ";
        QTest::newRow("CJK") << cjk;
        QTest::newRow("Latin words") << latin;
        QTest::newRow("mixed with boxes") << mixed;
        // There is no space to break at, so the rows have to break inside the word.
        QTest::newRow("one long word") << Bytes(300, 'w');
        Bytes forms;
        // Every third piece is a different form with a Latin x after it, so narrow characters come
        // between the four-byte ones.
        for (int i = 0; i < 60; ++i) forms += i % 3 ? Bytes("\x94\x39\xFC\x36") : Bytes("\x95\x32\x82\x36x");
        QTest::newRow("four-byte forms") << forms;
    }

    void wrap_follows_the_width_function() {
        QFETCH(Bytes, line);
        editor().set_word_wrap(true);
        // The same line twice with a hard break between: the second half shows that the row starts
        // are shifted correctly and that a line's wrapping does not depend on where it stands.
        editor().load_text(line + "\r\n" + line);
        const double room = view().wrap_room();
        const auto starts = kelpo::wrap_row_starts(line, room, view().advances().widths());
        // With only one row a line, the loop below would never see a soft break.
        QVERIFY(starts.size() > 1);
        QCOMPARE(editor().row_count(), static_cast<kelpo::RowIndex>(2 * starts.size()));
        const kelpo::ByteLines rows = editor().rows();
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // A row runs up to the start of the next one. The last runs to the end of the line,
            // without the CR LF.
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : line.size();
            QCOMPARE(hex(rows.get(static_cast<kelpo::RowIndex>(i))),
                     hex(line.substr(starts[i], end - starts[i])));
            QCOMPARE(editor().row_start(static_cast<kelpo::RowIndex>(i)), starts[i]);
            // Rows of the second copy follow all those of the first, and their offsets are larger
            // by the line and its 2 bytes of CR LF.
            QCOMPARE(editor().row_start(static_cast<kelpo::RowIndex>(starts.size() + i)),
                     line.size() + 2 + starts[i]);
            // Only the last row of the first line ends at its CR LF; the rest end soft.
            const auto r = static_cast<kelpo::RowIndex>(i);
            QCOMPARE(rows.soft_break(r), i + 1 < starts.size());
            QCOMPARE(rows.soft_break(r + static_cast<kelpo::RowIndex>(starts.size())), i + 1 < starts.size());
        }
        // Joining the rows must add CR LF at the hard break and nothing at the soft ones; anything
        // else would bring wrapping into the text.
        QCOMPARE(rows.text_at_breaks(), line + "\r\n" + line);
        // Narrower or a larger face: more rows; wrap off: the hard lines.
        const kelpo::RowIndex wide = editor().row_count();
        // The count is read straight after the resize, without letting the event loop run, so the
        // view has to lay the rows out again before it answers.
        view().resize(view().width() / 2, view().height());
        const kelpo::RowIndex narrow = editor().row_count();
        QVERIFY(narrow > wide);
        editor().set_font(kelpo::song_typeface(32));
        QVERIFY(editor().row_count() > narrow);
        // Even with the larger face and the narrow window, only the one hard break counts now,
        // which gives two rows.
        editor().set_word_wrap(false);
        QCOMPARE(editor().row_count(), kelpo::RowIndex{2});
    }

    void bytes_that_are_no_character_are_boxes_data() {
        // Each row is one character or stray byte sequence, and whether it is shown as boxes
        // instead of a glyph.
        QTest::addColumn<Bytes>("ch");
        QTest::addColumn<bool>("boxed");
        QTest::newRow("0x80") << Bytes("\x80") << true;
        QTest::newRow("0xFF") << Bytes("\xFF") << true;
        QTest::newRow("lone lead") << Bytes("\x81") << true;
        QTest::newRow("lone LF") << Bytes("\n") << true;
        QTest::newRow("lone CR") << Bytes("\r") << true;
        QTest::newRow("control byte") << Bytes("\x01") << true;
        QTest::newRow("unassigned pair") << Bytes("\xA2\xA0") << true;
        QTest::newRow("user-defined pair") << Bytes("\xAA\xA1") << true;
        QTest::newRow("form of a private-use character") << Bytes("\x83\x36\xD0\x30") << true;
        QTest::newRow("form of a private-use character past the BMP") << Bytes("\xD8\x38\x97\x34") << true;
        QTest::newRow("form of a C1 control") << Bytes("\x81\x30\x81\x30") << true;
        QTest::newRow("emoji") << Bytes("\x94\x39\xFC\x36") << false;
        QTest::newRow("Extension B") << Bytes("\x95\x32\x82\x36") << false;
        QTest::newRow("BMP four-byte form") << Bytes("\x81\x30\x86\x38") << false;
        QTest::newRow("CJK") << kZhong << false;
        QTest::newRow("ASCII") << Bytes("a") << false;
        QTest::newRow("tab") << Bytes("\t") << false;
    }

    void bytes_that_are_no_character_are_boxes() {
        QFETCH(Bytes, ch);
        QFETCH(bool, boxed);
        QCOMPARE(kelpo::AdvanceTable::is_boxed(ch), boxed);
        const kelpo::AdvanceTable& adv = view().advances();
        // Boxes are counted in bytes: a pair with no glyph is two boxes wide, a four-byte form
        // four.
        if (boxed) QCOMPARE(adv.width(ch, 0), adv.box_width() * static_cast<double>(ch.size()));
        // They move and save as the bytes they are.
        editor().load_text("a" + ch + " ");
        // The space loaded after ch keeps a lone lead byte alone and a lone CR away from an LF.
        // One Shift+Right must then select all of ch, so a boxed pair or form is still a single
        // step for the caret.
        editor().set_caret(1);
        QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(hex(editor().selected_text()), hex(ch));
        view().grab();  // drawing them must not fail
    }

    void input_method_commits_gbk_and_reports_the_caret() {
        editor().load_text("ab");
        editor().set_caret(1);
        // Text still being composed belongs to the input method. The view may show it, but the
        // document keeps its two bytes.
        QInputMethodEvent preedit(QStringLiteral("zhong"), {});
        QApplication::sendEvent(&view(), &preedit);
        QCOMPARE(hex(editor().text()), hex("ab"));  // the preedit is no text yet
        view().grab();
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("中文"));
        QApplication::sendEvent(&view(), &commit);
        QCOMPARE(hex(editor().text()), hex("a" + kZhong + kWen + "b"));
        // The caret was at 1 and the two committed characters add 4 bytes.
        QCOMPARE(editor().caret(), std::size_t{5});
        QCOMPARE(view().inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("a中文b"));
        // The query counts UTF-16 units, so three characters lie before the caret, although its
        // byte offset is 5.
        QCOMPARE(view().inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
        QVERIFY(view().inputMethodQuery(Qt::ImEnabled).toBool());
        const QRectF rect = view().inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        // caret_rect() is relative to the viewport while the input method expects the widget's
        // coordinates, so the viewport's position is added.
        QCOMPARE(rect.toRect(), view().caret_rect().translated(view().viewport()->pos()));
        QVERIFY(rect.left() > view().inputMethodQuery(Qt::ImCursorRectangle).toRectF().width());
        QCOMPARE(view().inputMethodQuery(Qt::ImFont).value<QFont>().pixelSize(), 16);
        // A commit may replace text around the caret: here the 中 before 文.
        QInputMethodEvent replace;
        // Start and length count UTF-16 units from the caret. From byte 5, two units back is
        // before the first wide character at byte 1, and one unit is removed. The new character
        // takes its place and the caret ends after it, at 3.
        replace.setCommitString(QStringLiteral("钟"), -2, 1);
        QApplication::sendEvent(&view(), &replace);
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD3" + kWen + "b"));
        QCOMPARE(editor().caret(), std::size_t{3});
        editor().set_caret(5);
        // A character takes its own GB18030 form: € the pair A2 E3, 😀 four bytes.
        QInputMethodEvent other;
        other.setCommitString(QStringLiteral("€😀"));
        QApplication::sendEvent(&view(), &other);
        // The final b is a string of its own because a hex escape takes in every hex digit after
        // it: written together, 36 and b would be read as one number.
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD3" + kWen + "\xA2\xE3\x94\x39\xFC\x36" + "b"));
    }

    // Every pair that shows as a character comes back as the same pair; every other byte
    // string comes back from its Unicode text with the four-byte form of U+FFFD where it had
    // no character.
    void codec_round_trips() {
        const kelpo::DisplayCodec& codec = kelpo::DisplayCodec::instance();
        int characters = 0;
        // Goes through every lead and trail combination, including those with no character, which
        // the test below passes over.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const Bytes pair{static_cast<char>(lead), static_cast<char>(trail)};
                // Room for two units, since a character past the BMP needs a surrogate pair.
                char16_t units[2];
                // A result of 0 means the bytes show no character, so there is nothing to bring
                // back.
                if (!codec.glyph_units(pair, units)) continue;
                ++characters;
                QCOMPARE(hex(codec.to_gbk(codec.to_unicode(pair))), hex(pair));
            }
        }
        // Without a lower bound the loop would also pass with a codec that recognised nothing.
        QVERIFY(characters > 20000);                   // GBK's assigned characters
        const Bytes replacement = "\x84\x31\xA4\x37";  // U+FFFD
        // The CR LF survives; the byte 80, the LF without a CR and the unfinished lead 81 each
        // turn into one replacement form.
        QCOMPARE(hex(codec.to_gbk(codec.to_unicode("a\r\n\x80\n\x81"))),
                 hex("a\r\n" + replacement + replacement + replacement));  // a lone LF too
    }

    // Every four-byte form that shows a character comes back as the same form; to_unicode and
    // unicode_length agree on every character of a text of forms, pairs and halves.
    void codec_round_trips_four_byte_forms() {
        const kelpo::DisplayCodec& codec = kelpo::DisplayCodec::instance();
        int bmp = 0, beyond = 0;
        const auto check = [&](std::size_t index, int& shown) {
            // Takes the index apart into the four bytes of a form, whose positions have 126, 10,
            // 126 and 10 values. Index 251,976 is 19 × 12,600 + 9 × 1,260 + 123 × 10 + 6, which
            // gives 94 39 FC 36, the emoji used elsewhere.
            const Bytes form{char(0x81 + index / 12600), char(0x30 + index / 1260 % 10),
                             char(0x81 + index / 10 % 126), char(0x30 + index % 10)};
            char16_t units[2];
            const int n = codec.glyph_units(form, units);
            if (!n) return;
            ++shown;
            QCOMPARE(codec.to_unicode(form), QString(reinterpret_cast<const QChar*>(units), n));
            // The length has to match without a conversion being made: 1 for a BMP character, 2
            // for a surrogate pair.
            QCOMPARE(codec.unicode_length(form), n);
            QCOMPARE(hex(codec.to_gbk(codec.to_unicode(form))), hex(form));
        };
        // The BMP forms are few enough to try each one.
        for (std::size_t k = 0; k < kelpo::kBmpCharForms; ++k) check(k, bmp);
        // Only every 97th form past the BMP is tried, about 10,800 of them. As 97 shares no factor
        // with 10 or 126, the samples still vary every byte of the form.
        for (std::size_t k = kelpo::kFirstSupplementaryForm; k < kelpo::kFirstSupplementaryForm + 0x100000;
             k += 97)
            check(k, beyond);
        QVERIFY(bmp > 30000);    // the BMP characters GBK lacks, private use and controls aside
        QVERIFY(beyond > 7000);  // planes 1-14 of the sample; 15 and 16 are private use
        // Some samples must be refused: if every one were shown, the count would not stay below
        // this bound.
        QVERIFY(beyond < 0x100000 / 97);
        // The 95 39 in the middle starts no form, because D6 D0 follows and D0 is no digit byte.
        // So 95 becomes a replacement character, 39 the digit 9, and D6 D0 is read as a pair.
        const Bytes text = "a\x94\x39\xFC\x36\x95\x39\xD6\xD0\x83\x36\xD0\x30\x95\x32\x82\x36\r\n\x81";
        kelpo::Document d;
        d.load(Bytes(text));
        int units = 0;
        // The document decides where characters begin and the codec how long each is. Their sum,
        // 12 units here, matches the whole conversion only if both split the bytes in the same
        // places.
        for (std::size_t at = 0; at < d.size(); at = d.next_char(at))
            units += codec.unicode_length(d.read({at, d.next_char(at)}));
        QCOMPARE(units, static_cast<int>(codec.to_unicode(text).size()));
        QCOMPARE(codec.to_unicode(text),
                 QString::fromUcs4(U"a\U0001F600\uFFFD9\u4E2D\uE865\U00020000\r\n\uFFFD"));
    }

    // A row painted for the printer boxes what the view boxes: a byte that is no character,
    // a lone LF, a private-use pair, one framed box a byte (two full-height frame edges
    // each); a character is its glyph, as wide as the font makes it.
    void a_painted_row_boxes_what_the_view_boxes() {
        QFont font;
        font.setPointSize(12);
        // Paints one row in black on white and returns its width. Through the pointer it reports
        // how many pixel columns are dark over most of a line's height, which is how the sides of
        // a box are told from a glyph.
        const auto paint = [&](const Bytes& row, int* tall_columns) {
            QImage image(600, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(Qt::black);
            const double w = kelpo::paint_row(p, QPointF(0, 0), row, font);
            p.end();
            // A column counts from 60 % of the font's height. The metrics are taken for this
            // image, because a font set in points depends on the resolution of its device.
            const int frame = static_cast<int>(QFontMetricsF(font, &image).height() * 0.6);
            *tall_columns = 0;
            for (int x = 0; x < image.width(); ++x) {
                int ink = 0;
                for (int y = 0; y < image.height(); ++y) ink += qGray(image.pixel(x, y)) < 128;
                *tall_columns += ink >= frame;
            }
            return w;
        };
        int tall = 0;
        // The width of a single box, used as the unit for the rows below.
        const double one = paint("\x80", &tall);
        QVERIFY(one > 0);
        QVERIFY2(tall >= 2, "no frame");
        for (const Bytes& boxed : {Bytes("\x80\x81"), Bytes("a\nb"), Bytes("\xAA\xA1")}) {
            int t = 0;
            const double w = paint(boxed, &t);
            // Two boxes have four sides. In the row with the lone LF only one box is drawn, so two
            // sides are enough.
            QVERIFY(t >= 4 || (boxed == "a\nb" && t >= 2));
            // Left out for the LF row, whose letters have glyph widths of their own and not a
            // box's.
            if (boxed != "a\nb") QCOMPARE(w, 2 * one);
        }
        const double euro = paint("\xA2\xE3", &tall);
        QCOMPARE(tall, 0);
        // One pixel is enough: the image is there only to give the metrics the resolution that the
        // painted image had.
        QImage device(1, 1, QImage::Format_RGB32);
        QCOMPARE(euro, QFontMetricsF(font, &device).horizontalAdvance(QStringLiteral("€")));
    }

    // GB18030's pairs that Qt's GBK lacked: drawn as glyphs, copied as themselves, and pasted
    // back as the same pairs.
    void gb18030_pairs_copy_as_themselves() {
        const Bytes text = "\xA2\xE3 \xA8\xBC \xA8\xBF \xA6\xD9 \xA6\xDA \xA9\x89 \xA9\x8A \xFE\x9F";
        const QString chars = QStringLiteral("€ ḿ ǹ ︐ ︒ 〾 ⿰ 䶮");
        // Steps by one byte over a space and by two over a pair, so each character is tested
        // whole.
        for (std::size_t i = 0; i < text.size(); i += text[i] == ' ' ? 1 : 2)
            QVERIFY(!kelpo::AdvanceTable::is_boxed(kelpo::BytesView(text).substr(i, text[i] == ' ' ? 1 : 2)));
        editor().load_text(text);
        editor().select_all();
        editor().copy_to_clipboard();
        QCOMPARE(QApplication::clipboard()->text(), chars);
        editor().load_text("");
        // Putting plain text on the clipboard replaces what the view copied, its exact bytes
        // included, so the paste has to rebuild the pairs from Unicode.
        QGuiApplication::clipboard()->setText(chars);  // as another program would offer it
        editor().paste_from_clipboard();
        QCOMPARE(hex(editor().text()), hex(text));
    }

    void copy_and_paste_keep_the_exact_bytes() {
        // Mixes a real character and a CR LF with stray bytes, a lone LF and a pair without a
        // glyph, so that a copy made by way of Unicode could not give the same bytes back.
        const Bytes odd = "x\x80\x81\r\n\xA2\xA0\n\xFF" + kZhong;
        editor().load_text(odd);
        editor().select_all();
        editor().copy_to_clipboard();
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(kelpo::SourceMemoView::kBytesMime));
        // The view's own format carries the selection byte for byte next to the plain text, and
        // this is what the paste below has to use.
        const QByteArray raw = data->data(kelpo::SourceMemoView::kBytesMime);
        QCOMPARE(raw.toHex(' '), hex(odd));
        // Other programs get the text with LF line ends; a lone LF is no line end; the
        // private-use character of A2 A0, drawn as boxes, is still itself.
        QCOMPARE(data->text(), QStringLiteral("x\uFFFD\uFFFD\n\uE585\uFFFD\uFFFD中"));
        editor().set_caret(odd.size());
        editor().paste_from_clipboard();
        // Pasting at the end must double the text exactly. Taken from the plain text, the stray
        // bytes would have come back as replacement forms.
        QCOMPARE(hex(editor().text()), hex(odd + odd));
    }

    void paste_from_elsewhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("CJK") << QStringLiteral("中文") << kZhong + kWen;
        // LF, CR, CR LF and the line separator U+2028 each become one CR LF; the existing CR LF
        // must not turn into two breaks.
        QTest::newRow("line breaks become CR LF")
            << QStringLiteral("a\nb\rc\r\nd\u2028e") << Bytes("a\r\nb\r\nc\r\nd\r\ne");
        QTest::newRow("GB18030's own pair") << QStringLiteral("€x") << Bytes("\xA2\xE3x");
        QTest::newRow("the old escapes become ?") << QString(QChar(0xF780)) << Bytes("?");
        // The length is given because the string would otherwise end at the zero.
        QTest::newRow("a zero is dropped") << QString::fromUtf16(u"a\0b", 3) << Bytes("ab");
    }

    void paste_from_elsewhere() {
        QFETCH(QString, text);
        QFETCH(Bytes, bytes);
        QApplication::clipboard()->setText(text);
        // No text is loaded first: the paste goes into the empty view that init opened, so the
        // whole text can be compared.
        editor().paste_from_clipboard();
        QCOMPARE(hex(editor().text()), hex(bytes));
    }

    void drops_go_in_at_the_drop_point() {
        const struct {
            const char* name;
            std::function<void(QMimeData&)> fill;
            // Doubles as the expected answer: whether it is empty decides if both events must be
            // refused.
            Bytes inserted;  // empty: the drop is refused
        } cases[] = {
            {"text", [](QMimeData& d) { d.setText(QStringLiteral("中")); }, kZhong},
            {"exact bytes", [](QMimeData& d) { d.setData(kelpo::SourceMemoView::kBytesMime, "\x80"); },
             "\x80"},
            {"a web address",
             [](QMimeData& d) { d.setUrls({QUrl(QStringLiteral("https://example.net/a"))}); },
             "https://example.net/a"},
            {"a local file is the window's",
             [](QMimeData& d) {
                 // The address and its path are both offered, so the view has to refuse the drop
                 // for the file's sake even though there is text it could insert.
                 d.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
                 d.setText(QStringLiteral("/tmp/a.txt"));
             },
             ""},
        };
        for (const auto& c : cases) {
            // Loaded again for each case, so what one drop inserted does not move the point for
            // the next.
            editor().load_text("abcd");
            QMimeData data;
            c.fill(data);
            const QPoint at = view().point_of(2) + QPoint(0, 2);  // before c
            // A real drag enters before it drops, so the view gets both events in that order and
            // has to give the same answer to each.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view().viewport(), &enter);
            QCOMPARE(enter.isAccepted(), !c.inserted.empty());
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view().viewport(), &drop);
            QVERIFY2(drop.isAccepted() == !c.inserted.empty(), c.name);
            // A refused drop must leave abcd as it was; an accepted one goes in between b and c,
            // wherever the caret was.
            QVERIFY2(editor().text() == "ab" + c.inserted + "cd", c.name);
        }
    }

    void private_bytes_drop_zeros() {
        // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
        auto* data = new QMimeData;
        // The length of 4 is passed because the array would otherwise stop at the zero byte.
        data->setData(kelpo::SourceMemoView::kBytesMime, QByteArray("a\0b\x80", 4));
        QApplication::clipboard()->setMimeData(data);
        editor().paste_from_clipboard();
        QCOMPARE(hex(editor().text()), hex("ab\x80"));
    }

    void adapter_steps_and_loads() {
        int changes_seen = 0;
        editor().load_text("abc abc");
        QVERIFY(!editor().can_undo());  // a load starts a fresh history
        editor().replace_range(kelpo::ByteRange::at(0, 1), "X");
        // Joined to the edit before it, so the single undo below takes back both and leaves
        // nothing more to undo.
        editor().replace_range(kelpo::ByteRange::at(4, 1), "Y", UndoStep::JoinPrevious);
        QCOMPARE(hex(editor().text()), hex("Xbc Ybc"));
        editor().undo();
        QCOMPARE(hex(editor().text()), hex("abc abc"));
        QVERIFY(!editor().can_undo());
        editor().replace_text("new");
        // Replacing the whole text puts the caret back at the start.
        QCOMPARE(editor().caret(), std::size_t{0});
        // Set after the edits above, so the count starts at 0 and only what follows can raise it.
        editor().set_change_handler([&] { ++changes_seen; });
        // The same text again is still a new document: no change, and no undo back past it.
        editor().load_text(Bytes("new"));
        QCOMPARE(changes_seen, 0);
        QVERIFY(!editor().can_undo());
        // With an empty history this must do nothing; had the load kept the old steps, the text
        // from before would return.
        editor().undo();
        QCOMPARE(hex(editor().text()), hex("new"));
        // Leaves a step that could be undone, so the load that follows, this time through a view
        // of the bytes, has something to clear.
        editor().replace_text("again");
        editor().load_text(kelpo::BytesView("again"));
        QVERIFY(!editor().can_undo());
        // A boundary inside a character moves to its start.
        editor().load_text(kZhong + kWen);
        // The range covers bytes 1 to 3, and both ends fall inside a character. They move back to
        // 0 and 2, so exactly the first character is selected.
        editor().set_selection(ByteRange::at(1, 2));
        QCOMPARE(editor().selection().start, std::size_t{0});
        QCOMPARE(editor().selection().size(), std::size_t{2});
        int changes = 0;
        editor().set_change_handler([&] { ++changes; });
        editor().replace_selection("z");
        // Removing the selection and inserting the z count as one change, so the handler is called
        // once.
        QCOMPARE(changes, 1);
        QCOMPARE(hex(editor().text()), hex("z" + kWen));
    }

    // The text the search reads follows every change: edits, undo, a load.
    void search_text_follows_every_change() {
        // Reads through the interface the search uses and not through text(), so a stale copy
        // behind it would show up.
        const auto searched = [this] {
            Bytes out;
            kelpo::append_range(editor().search_text(), 0, editor().search_text().size(), out);
            return out;
        };
        editor().load_text("abc");
        QCOMPARE(hex(searched()), hex("abc"));
        // An empty range makes this a pure insertion before b.
        editor().replace_range(kelpo::ByteRange::at(1, 0), "x");
        QCOMPARE(hex(searched()), hex("axbc"));
        editor().replace_range(kelpo::ByteRange::at(3, 1), "yz");
        QCOMPARE(hex(searched()), hex("axbyz"));
        // Takes back only the last replacement, so the x inserted earlier has to stay.
        editor().undo();
        QCOMPARE(hex(searched()), hex("axbc"));
        editor().load_text("q");
        QCOMPARE(hex(searched()), hex("q"));
    }

    void assistive_technology_reads_text_caret_and_selection() {
        // In bytes the wide characters stand at 1 and 6 and the stray 80 at 5. In UTF-16 units the
        // same places are 1, 5 and 4.
        editor().load_text("a" + kZhong + "\r\n\x80" + kWen);
        editor().set_selection(ByteRange::at(1, 4));  // 中 and the line break
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&view());
        QVERIFY(a);
        QAccessibleTextInterface* t = a->textInterface();
        QVERIFY(t);
        QCOMPARE(a->role(), QAccessible::EditableText);
        QCOMPARE(t->characterCount(), 6);  // a 中 CR LF U+FFFD 文
        QCOMPARE(t->text(0, 6), QStringLiteral("a中\r\n\uFFFD文"));
        // The selection ends at byte 5, which is unit 4: the wide character before it takes two
        // bytes but one unit.
        QCOMPARE(t->cursorPosition(), 4);
        QCOMPARE(t->selectionCount(), 1);
        int from = -1, to = -1;
        t->selection(0, &from, &to);
        QCOMPARE(from, 1);
        QCOMPARE(to, 4);
        t->setCursorPosition(5);  // before 文
        // Unit 5 goes the other way and becomes byte 6.
        QCOMPARE(editor().caret(), std::size_t{6});
        t->setSelection(0, 1, 2);
        QCOMPARE(hex(editor().selected_text()), hex(kZhong));
        QCOMPARE(t->text(4, 6), QStringLiteral("\uFFFD文"));
        // A character past the BMP is two units: positions count them.
        editor().load_text("a\x94\x39\xFC\x36"
                           "b");
        // One unit for a, two for the surrogate pair and one for b, from 6 bytes of text.
        QCOMPARE(t->characterCount(), 4);
        t->setCursorPosition(3);  // before b
        QCOMPARE(editor().caret(), std::size_t{5});
        t->setSelection(0, 1, 3);
        // Units 1 to 3 hold both halves of the pair and must select all four bytes of the form.
        QCOMPARE(hex(editor().selected_text()), hex("\x94\x39\xFC\x36"));
        QCOMPARE(t->text(1, 3), QString::fromUcs4(U"\U0001F600", 1));
    }

    void edits_past_the_capacity_are_refused() {
        // The capacity counts bytes. The loaded text leaves room for exactly one more.
        view().set_capacity(6);
        editor().load_text("abcde");
        QTest::keyClick(&view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&view(), Qt::Key_F, {}, 'f');
        // Typing past the limit is dropped quietly and the test goes on, whereas the calls below
        // must throw.
        QTest::keyClick(&view(), Qt::Key_G, {}, 'g');  // one byte too many: refused
        QCOMPARE(hex(editor().text()), hex("abcdef"));
        // Each call would make 7 bytes: the first two bring them along, the third puts two bytes
        // in place of one. The text is compared after each, since a refused edit must not be half
        // done.
        for (const auto& refused : std::initializer_list<std::function<void()>>{
                 [&] { editor().load_text("1234567"); }, [&] { editor().replace_text("1234567"); },
                 [&] { editor().replace_range(kelpo::ByteRange::at(0, 1), "xy"); }}) {
            QVERIFY_THROWS_EXCEPTION(kelpo::CapacityError, refused());
            QCOMPARE(hex(editor().text()), hex("abcdef"));
        }
        editor().replace_range(kelpo::ByteRange::at(0, 2), "xy");  // the same size fits
        QCOMPARE(hex(editor().text()), hex("xycdef"));
    }

    // A single line of 20 MB opens, scrolls both ways and takes typing in its middle.
    void a_twenty_megabyte_line_data() {
        // Run with and without wrapping because the same line then becomes either a great many
        // rows or one extremely wide one.
        QTest::addColumn<bool>("wrap");
        QTest::newRow("wrap off") << false;
        QTest::newRow("wrap on") << true;
    }

    void a_twenty_megabyte_line() {
        QFETCH(bool, wrap);
        Bytes line;
        line.reserve(20'000'000);
        while (line.size() < 20'000'000) line += kZhong + "ab " + kWen;
        editor().set_word_wrap(wrap);
        editor().load_text(line);
        view().grab();
        // The line repeats a piece of 7 bytes, so rounding down to a multiple of 7 lands at the
        // start of a piece. The line is 20,000,001 bytes long, half is 10,000,000, and the caret
        // goes to 9,999,997.
        const std::size_t middle = line.size() / 2 - (line.size() / 2) % 7;
        editor().set_caret(middle);
        editor().ensure_caret_visible();
        QTest::keyClick(&view(), Qt::Key_Q, {}, 'q');
        // Each grab makes the view paint, so layout and drawing are exercised at every position
        // and not only the caret's movement.
        view().grab();
        QCOMPARE(editor().caret(), middle + 1);
        QTest::keyClick(&view(), Qt::Key_End, Qt::ControlModifier);
        view().grab();
        QTest::keyClick(&view(), Qt::Key_Home, Qt::ControlModifier);
        view().grab();
        // The scroll bars reach every part of the line.
        for (QScrollBar* bar : {view().verticalScrollBar(), view().horizontalScrollBar()}) {
            // Jumps straight to the middle and the end, so the view has to find its place there
            // without having shown what lies before.
            bar->setValue(bar->maximum() / 2);
            view().grab();
            bar->setValue(bar->maximum());
            view().grab();
        }
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(40, 5));
        // After the bars reach their end, a click near the top left corner must hit text from the
        // second half of the line.
        QVERIFY(editor().caret() > middle);
        const Bytes text = editor().text();
        QCOMPARE(text.size(), line.size() + 1);
        // The three bytes before the middle are a space and a whole wide character, and those
        // after it another wide character and a letter, so the window shows that the q split
        // nothing.
        QCOMPARE(hex(text.substr(middle - 3, 7)),
                 hex(line.substr(middle - 3, 3) + "q" + line.substr(middle, 3)));
        if (wrap) {
            QVERIFY(view().verticalScrollBar()->maximum() > 1000);
        } else {
            // Needs a range far beyond any window, since without wrapping the whole line is a
            // single row.
            QVERIFY(view().horizontalScrollBar()->maximum() > 1'000'000);
        }
    }

    // A long unwrapped row of four-byte forms among other characters, measured from marks a
    // step of bytes apart: the x of every character is the width of the row before it, also
    // where a form straddles a step, and a click on it lands at its start.
    void a_long_row_of_four_byte_forms() {
        const Bytes pieces[] = {"\x94\x39\xFC\x36", "\x95\x32\x82\x36", kZhong, "a"};
        Bytes line;
        // A fixed seed gives the same line on every run, so a failure can be repeated. Taking the
        // number modulo 7 and then 4 picks the first three pieces twice as often as the single
        // letter, which keeps most of the line wide.
        std::mt19937 rng(18030);
        while (line.size() < 40'000) line += pieces[rng() % 7 % 4];
        editor().set_word_wrap(false);
        editor().load_text(line);
        const kelpo::CharWidths& widths = view().advances().widths();
        double x = 0;
        // at is the byte offset of the current character and n its number. The loop visits every
        // one, so forms at all distances from the view's marks are covered.
        for (std::size_t at = 0, n = 0; at < line.size(); ++n) {
            editor().set_caret(at);
            // Scrolls when needed, so the value read below belongs to the position now shown and
            // the click finds the character on the screen.
            editor().ensure_caret_visible();
            const int scroll = view().horizontalScrollBar()->value();
            // The expected place is the sum of all widths so far, moved by the margin and the
            // scroll position. It is rounded down only here, so x keeps its fractions and rounding
            // errors do not add up along the row.
            QCOMPARE(view().point_of(at).x(),
                     static_cast<int>(std::floor(kelpo::SourceMemoView::kLeftMargin - scroll + x)));
            // Clicks on one character in 41 only, to keep the run short. The point is just inside
            // the left edge, so the nearest boundary is the character's own start.
            if (n % 41 == 0) {
                QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().point_of(at) + QPoint(1, 3));
                QCOMPARE(editor().caret(), at);
            }
            const std::size_t len = kelpo::gb18030_char_length(line, at);
            // The width function is also given the x where the character begins, so x must be the
            // running total up to this character when it is called.
            x += widths(kelpo::BytesView(line).substr(at, len), x);
            at += len;
        }
        view().grab();
    }

private:
    // QFETCH works in a helper too, because it looks up the data row of the test now running.
    Bytes after_of() {
        QFETCH(Bytes, after);
        QFETCH(int, sel_start);
        QFETCH(int, sel_length);
        const ByteRange s = editor().selection();
        // A failed QCOMPARE leaves the function with a plain return, which would not compile in
        // one that returns Bytes. The lambda returns nothing, and a failure inside it is still
        // recorded against the test.
        [&] {
            QCOMPARE(s.start, static_cast<std::size_t>(sel_start));
            QCOMPARE(s.size(), static_cast<std::size_t>(sel_length));
        }();
        return after;
    }
};

// Supplies main() with a QApplication, which widgets and the clipboard need. The generated moc
// file is included after it because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(ViewTest)
#include "view_test.moc"
