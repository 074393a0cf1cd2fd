// The reshape menu (特别处理) and the status bar's quick buttons in the window.

#include <QAction>
#include <QTest>
#include <functional>

#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "text/bytes/line_routines.h"
#include "window_fixture.h"

using kelpo::Bytes;
using kelpo::MainWindow;

// Drives a real window through its reshape menu items and through clicks on the status bar, then
// reads back the panel glyphs, the editor's bytes, the modified flag, the backup and the boxes
// shown. The test framework calls init before a test slot and cleanup after it, so a slot starts
// with an open window. Slots that loop over cases open and close a window for a case themselves
// and finish with one more init, because the framework's cleanup still follows. The two capacity
// tests close the shared window, build small ones with a 64-byte limit, and reopen the shared one
// at the end.
class ReshapeTest : public QObject, protected WindowFixture {
    Q_OBJECT

    kelpo::StatusPanels* bar() { return m_window->status_bar(); }
    QString panel(int i) { return bar()->panel_text(i); }
    // x counts from the bar's own left edge and y stays at 5, so the tests tell the button zones
    // apart by x alone.
    void click_bar(int x) {
        QTest::mouseMove(bar(), QPoint(x, 5));
        QTest::mouseClick(bar(), Qt::LeftButton, {}, QPoint(x, 5));
    }
    // The last row gets a CR LF too, so n rows of k bytes make n * (k + 2) bytes: 8 rows of "abc"
    // are 40.
    static Bytes lines(int n, const Bytes& row) {
        Bytes t;
        for (int i = 0; i < n; ++i) t += row + "\r\n";
        return t;
    }

private slots:
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    // The cases share one window and run in order, so the second command of a pair has to replace
    // the glyph the first one set: panel 1 goes to ◎, then to ○. The text is not reloaded between
    // them, and only the glyphs are compared.
    void menu_commands_set_their_glyphs() {
        struct Case {
            const char* item;
            int panel;
            QString glyph;
        } cases[] = {
            {"n_h2v_txt", 0, "→"},        {"n_v2h_txt", 0, "↓"},        {"n_add_empty_line", 1, "◎"},
            {"n_dec_empty_line", 1, "○"}, {"n_add_empty_list", 2, "◆"}, {"n_dec_empty_space", 2, "◇"},
        };
        window().editor().load_text("ab\r\ncd\r\n");
        for (const auto& c : cases) {
            window().menu_item(c.item)->trigger();
            QVERIFY2(panel(c.panel) == c.glyph, c.item);
        }
    }

    // The x values sit on the edges of the zones: 25 does nothing and 26 is already the second
    // button, 100 does nothing, 101 and 124 both act, and 125 does nothing again.
    void quick_buttons_answer_only_inside_their_zones() {
        struct Case {
            int x;
            int panel;  // the panel whose text changes, -1 none
            QString glyph;
            bool text_changes;
        } cases[] = {
            {1, 0, "→", true},   {25, -1, "", false}, {26, 1, "○", false},
            {50, -1, "", false}, {75, -1, "", false}, {100, -1, "", false},
            {101, -1, "", true}, {124, -1, "", true}, {125, -1, "", false},
        };
        // A new window for a case puts the glyphs back to their start-up state; otherwise a click
        // would toggle from whatever the previous case left.
        for (const auto& c : cases) {
            init();
            window().editor().load_text("ab\r\ncd\r\n");
            // Cleared after the load, so that the flag read below can only come from the click.
            window().set_modified(false);
            const QStringList before = {panel(0), panel(1), panel(2)};
            click_bar(c.x);
            for (int p = 0; p < 3; ++p) {
                // With panel -1 all three panels must keep their text. At x = 101 that holds
                // although the document changes, since that button's own panel is not among the
                // three.
                const QString expected = p == c.panel ? c.glyph : before[p];
                QVERIFY2(panel(p) == expected, qPrintable(QString("x=%1 panel %2").arg(c.x).arg(p)));
            }
            // The modified flag stands in for a comparison of the text itself.
            QVERIFY2(window().is_modified() == c.text_changes, qPrintable(QString("x=%1").arg(c.x)));
            cleanup();
        }
        // The loop has closed its last window; this one is for the framework's cleanup to close.
        init();
    }

    // A click runs the command opposite to the glyph shown and then shows the other glyph, so the
    // steps depend on each other and their order matters.
    void quick_buttons_toggle_between_the_pair() {
        window().editor().load_text("a b\r\n\r\nc\r\n");
        click_bar(30);  // panel 1 shows ◎: removes empty lines, shows ○
        QCOMPARE(panel(1), QStringLiteral("○"));
        QCOMPARE(window().editor().text(), Bytes("a b\r\nc\r\n"));
        // The text is not compared here; the empty line it adds shows up in the comparison after
        // the next click.
        click_bar(30);  // now adds them
        QCOMPARE(panel(1), QStringLiteral("◎"));
        click_bar(60);  // panel 2 shows ◇: adds empty columns, shows ◆
        QCOMPARE(panel(2), QStringLiteral("◆"));
        // "a b" is padded to the two-byte cells "a " and "b ", and each gets two more spaces: 8
        // bytes. "c" becomes one cell and 4 bytes, and the empty row stays empty.
        QCOMPARE(window().editor().text(), Bytes("a   b   \r\n\r\nc   \r\n"));
        click_bar(60);  // now removes the spaces
        QCOMPARE(panel(2), QStringLiteral("◇"));
        // Removing spaces does not just reverse the step before: the space that "a b" had from the
        // start goes too, which leaves "ab".
        QCOMPARE(window().editor().text(), Bytes("ab\r\n\r\nc\r\n"));
        click_bar(80);  // panel 3: mirror
        click_bar(80);
        QCOMPARE(panel(3), QStringLiteral("Ф"));
    }

    // A refused command must leave the text, the glyph and the backup alone. The backup is filled
    // beforehand by a command that succeeds, so that a refused one overwriting it would show.
    void a_result_larger_than_the_editor_holds_is_refused() {
        close_window();
        kelpo::AppSettings settings;
        settings.max_document_bytes = 64;
        // The small window reports to the fixture's own prompts, so the error is counted there.
        kelpo::MainWindow small(m_prompts, {}, settings);
        small.editor().load_text("earlier");
        small.menu_item("n_dec_empty_space")->trigger();  // backs "earlier" up
        const Bytes text = lines(8, "abc");               // 40 bytes; with empty columns 88
        small.editor().load_text(text);
        small.menu_item("n_add_empty_list")->trigger();
        QCOMPARE(m_prompts.count("error"), 1);
        QCOMPARE(m_prompts.shown.last().text, QStringLiteral("Text exceeds memo capacity"));
        QCOMPARE(small.editor().text(), text);
        QCOMPARE(small.status_bar()->panel_text(2), QStringLiteral("◇"));  // nothing else changed
        // The backup ends in CR LF although "earlier" was loaded without one.
        QCOMPARE(small.backup().text(), Bytes("earlier\r\n"));
        small.set_modified(false);
        // Gives the framework's cleanup a window to close, since the shared one was closed at the
        // top.
        QVERIFY(open_window());
    }

    // Each command that grows the text is refused with the capacity message when its result
    // would not fit, however small the text it starts from; the window stays as it was.
    void every_growing_command_is_refused_past_the_capacity() {
        // The starting text has to fit, or the load rather than the command would be tested. The
        // 36 characters of the first case become 18 * 4 = 72 bytes; the mirror case starts at 39
        // bytes and reaches at least 4 * 30 = 120; twelve rows of "ab" gain 11 breaks, 48 + 22 =
        // 70.
        struct Case {
            const char* item;
            Bytes text;  // at most 64 bytes, its result more
        } cases[] = {
            {"n_h2v_txt", "abcdefghijklmnopqrstuvwxyz0123456789"},  // 18 rows of 4 bytes
            {"n_v2h_txt", "abcdefghijklmnopqrstuvwxyz0123456789"},
            {"n_mirr_txt", "a\r\nb\r\nc\r\n" + Bytes(30, 'x')},  // each row 30 wide
            {"n_add_empty_line", lines(12, "ab")},               // 48 bytes, then 70
            {"n_add_empty_list", lines(8, "abc")},
        };
        close_window();
        for (const auto& c : cases) {
            // New prompts for each case, so that a count of one error and the last box shown
            // belong to this command.
            FakePrompts prompts;
            kelpo::AppSettings settings;
            settings.max_document_bytes = 64;
            MainWindow small(prompts, {}, settings);
            small.editor().load_text(c.text);
            // Without this the flag could be left from the load, and the check after the refusal
            // would say nothing about the command.
            small.set_modified(false);
            // The three glyphs are joined into one string, so one comparison covers them all.
            const QString panels = small.status_bar()->panel_text(0) + small.status_bar()->panel_text(1) +
                                   small.status_bar()->panel_text(2);
            small.menu_item(c.item)->trigger();
            QVERIFY2(prompts.count("error") == 1, c.item);
            QCOMPARE(prompts.shown.last().text, QStringLiteral("Text exceeds memo capacity"));
            QVERIFY2(small.editor().text() == c.text, c.item);
            QVERIFY2(!small.is_modified(), c.item);
            QCOMPARE(small.status_bar()->panel_text(0) + small.status_bar()->panel_text(1) +
                         small.status_bar()->panel_text(2),
                     panels);
        }
        QVERIFY(open_window());
    }

    // Covers two separate ways back: a single Ctrl+Z in the memo, which must undo the whole
    // command, and the restore command, which uses the backup. The command is run a second time in
    // between so that there is something to restore.
    void a_command_is_one_undo_step_and_restore_swaps_it_back() {
        const Bytes text = "ab cd\r\nef\r\n";
        window().editor().load_text(text);
        window().menu_item("n_dec_empty_space")->trigger();
        QCOMPARE(window().editor().text(), Bytes("abcd\r\nef\r\n"));
        QCOMPARE(window().backup().text(), text);
        QTest::keyClick(window().memo(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window().editor().text(), text);
        window().menu_item("n_dec_empty_space")->trigger();
        window().menu_item("n_undo_txt")->trigger();
        QCOMPARE(window().editor().text(), text);
    }

    // 256 lines are the most that transpose takes. A refusal at 257 must leave the text, the word
    // wrap and the modified flag untouched.
    void transpose_refuses_past_256_lines() {
        for (const int n : {256, 257}) {
            init();
            window().editor().load_text(lines(n, "ab"));
            window().set_modified(false);
            window().menu_item("n_h2v_txt")->trigger();
            if (n == 256) {
                // Another box may appear here, since a row of 256 * 2 = 512 bytes is too long for
                // the window and switches word wrap off. Only the refusal text is ruled out.
                for (const auto& box : m_prompts.shown)
                    QVERIFY(box.text != QStringLiteral("文章超过256行.不能执行!"));
                // rows() counts display rows, so a count of 1 also needs word wrap to be off by
                // now.
                QCOMPARE(window().editor().rows().count(), 1);  // one column of 256 cells
                QVERIFY(window().is_modified());
            } else {
                QCOMPARE(m_prompts.count("message"), 1);
                QCOMPARE(m_prompts.shown[0].text, QStringLiteral("文章超过256行.不能执行!"));
                QCOMPARE(window().editor().text(), lines(n, "ab"));
                QVERIFY(window().editor().word_wrap());
                QVERIFY(!window().is_modified());
            }
            cleanup();
        }
        init();
    }

    // The character loaded per line is one two-byte cell, so n lines transpose to a single row of
    // 2 * n bytes. A row exactly at the limit keeps word wrap on; the next longer one goes over
    // it.
    void long_transposed_lines_switch_word_wrap_off_with_the_message() {
        // At 688 pixels the limit is 82 bytes: 42 lines make rows of 84, 41 rows of 82.
        for (const int n : {41, 42}) {
            init();
            window().editor().load_text(lines(n, "\xD6\xD0"));
            window().menu_item("n_h2v_txt")->trigger();
            const bool off = n == 42;
            QCOMPARE(window().editor().word_wrap(), !off);
            // The menu's check mark has to follow the editor's state, also when the command and
            // not the user changes it.
            QCOMPARE(window().menu_item("word_wrap")->isChecked(), !off);
            QCOMPARE(m_prompts.count("message"), off ? 1 : 0);
            if (off) QCOMPARE(m_prompts.shown[0].text, QStringLiteral("由于超长，暂时取消了自动换行。"));
            QCOMPARE(window().editor().rows().count(), 1);
            cleanup();
        }
        init();
    }

    // The paragraph has no hard break, so the rows being transposed come from wrapping alone.
    // Transposing there and back must return the same 300 bytes in as many rows as were displayed.
    void with_word_wrap_on_display_rows_are_lines_and_none_is_lost() {
        const Bytes para(300, 'x');  // several display rows
        window().editor().load_text(para);
        // Taken before the command, because the text and perhaps the wrap state differ afterwards.
        const kelpo::ByteLines display = window().editor().rows();
        QVERIFY(display.count() > 1);
        window().menu_item("n_h2v_txt")->trigger();
        window().toggle_word_wrap();  // wrap off: the transposed grid is read as hard lines
        // The transpose may already have switched wrap off, and then the toggle above turned it on
        // again. This second look ends with wrap off in both cases.
        if (window().editor().word_wrap()) window().toggle_word_wrap();
        window().menu_item("n_v2h_txt")->trigger();
        Bytes joined;
        const kelpo::ByteLines back = window().editor().rows();
        // Joined without breaks, so the result can equal the paragraph only if no byte is lost or
        // moved.
        for (kelpo::RowIndex i = 0; i < back.count(); ++i) joined += back.get(i);
        QCOMPARE(joined, para);
        QCOMPARE(back.count(), display.count());
    }

    // With word wrap on the commands work on display rows, and each kept row keeps its own
    // break: a line wider than the window stays one line; only 加空行 splits it, since the
    // rows it inserts end in CR LF.
    void with_word_wrap_on_the_spacing_commands_keep_wrapped_lines_whole() {
        // 60 times 5 bytes make a paragraph of 300 bytes, wide enough to wrap. The text then has
        // three hard lines: the paragraph, one of blanks only, and "ab cd".
        Bytes para;
        for (int i = 0; i < 60; ++i) para += "\xD6\xD0\xCE\xC4 ";  // 中文, space
        const Bytes text = para + "\r\n \t\r\nab cd\r\n";
        auto without_blanks = [](Bytes t) {
            std::erase_if(t, [](char c) { return c == ' ' || c == '\t'; });
            return t;
        };
        // The row-by-row result joined at each display row's own break.
        auto per_row = [](const kelpo::ByteLines& rows, auto row_result, bool empty_between) {
            Bytes out;
            // rows() can be one more than count(): the extra turn after a final break adds that
            // break with no row behind it. The checks against count() keep row() and the inserted
            // breaks out of that turn.
            for (kelpo::RowIndex r = 0; r < rows.rows(); ++r) {
                if (r > 0) out += rows.soft_break(r - 1) ? "" : "\r\n";
                // After a hard break this gives two breaks in a row, an empty line. After a soft
                // break, which added nothing above, it is the only break and splits the wrapped
                // line there.
                if (empty_between && r > 0 && r < rows.count()) out += "\r\n";
                if (r < rows.count()) out += row_result(rows.row(r));
            }
            return out;
        };
        auto columns = [](kelpo::BytesView row) {
            // pad_wide brings the row to whole two-byte cells, so the steps of two below do not
            // cut a character. Each cell then takes 4 bytes: "abc" becomes "abc " and ends up 8
            // bytes long.
            const Bytes cells = kelpo::pad_wide(row);
            Bytes out;
            for (std::size_t p = 0; p < cells.size(); p += 2) out += cells.substr(p, 2) + "  ";
            return out;
        };
        auto same = [](kelpo::BytesView row) { return Bytes(row); };
        struct Case {
            const char* item;
            std::function<Bytes(const kelpo::ByteLines&)> expected;
            // The count of hard lines afterwards. -1 means it depends on where the paragraph
            // wrapped, and then only a lower bound is checked. Removing empty lines gives 2,
            // because the line of blanks counts as empty.
            kelpo::RowIndex lines_after;
        } cases[] = {
            {"n_dec_empty_space", [&](const kelpo::ByteLines&) { return without_blanks(text); }, 3},
            {"n_dec_empty_line", [&](const kelpo::ByteLines&) { return para + "\r\nab cd\r\n"; }, 2},
            {"n_add_empty_list", [&](const kelpo::ByteLines& rows) { return per_row(rows, columns, false); },
             3},
            {"n_add_empty_line", [&](const kelpo::ByteLines& rows) { return per_row(rows, same, true); }, -1},
        };
        for (const auto& c : cases) {
            init();
            window().editor().load_text(text);
            // The expected text is built from the display rows as they stood before the command,
            // so they are read first.
            const kelpo::ByteLines rows = window().editor().rows();
            QVERIFY(rows.count() > 4);  // the paragraph wraps
            window().menu_item(c.item)->trigger();
            QVERIFY2(window().editor().text() == c.expected(rows), c.item);
            if (c.lines_after > 0) {
                QVERIFY2(window().editor().lines().count() == c.lines_after, c.item);
            } else {
                QVERIFY2(window().editor().lines().count() > 5, c.item);  // split where it wrapped
            }
            // Restore gives the text back with its wrapped line whole.
            window().menu_item("n_undo_txt")->trigger();
            QVERIFY2(window().editor().text() == text, c.item);
            cleanup();
        }
        init();
    }
};

QTEST_MAIN(ReshapeTest)
#include "reshape_test.moc"
