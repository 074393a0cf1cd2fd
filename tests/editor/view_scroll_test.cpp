// The view's scrolling where the mouse, the text's width and the font decide it: a drag held
// beyond an edge, the horizontal range of unwrapped lines, a font change on a wrapped line.

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "app/fonts.h"
#include "editor/wrap.h"
#include "view_fixture.h"

using kelpo::Bytes;

Q_DECLARE_METATYPE(Bytes)

namespace {

const Bytes kZhong = "\xD6\xD0";  // 中

Bytes repeated(const Bytes& piece, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

class ViewScrollTest : public QObject, protected ViewFixture {
    Q_OBJECT

    // The pixels the widest of the text's lines takes, the view's own widths.
    double widest_of(const Bytes& text) {
        double widest = 0;
        for (std::size_t at = 0;;) {
            const std::size_t brk = text.find("\r\n", at);
            const std::size_t end = brk == Bytes::npos ? text.size() : brk;
            widest = std::max(widest, kelpo::text_width(text, at, end, view().advances().widths()));
            if (brk == Bytes::npos) return widest;
            at = brk + 2;
        }
    }
    // The horizontal range's far end: how wide the bar says the text is.
    int scrolled_width() { return view().horizontalScrollBar()->maximum() + view().viewport()->width(); }
    int width_of(double widest) {
        return static_cast<int>(widest + kelpo::SourceMemoView::kLeftMargin + 1);  // the caret's pixel
    }

private slots:
    void init() { QVERIFY(open_view()); }
    void cleanup() { close_view(); }

    void drag_beyond_an_edge_keeps_scrolling() {
        Bytes text;
        for (int i = 0; i < 500; ++i) text += "row " + std::to_string(i) + "\r\n";
        editor().load_text(text);
        QScrollBar* v = view().verticalScrollBar();
        QWidget* port = view().viewport();
        QTest::mousePress(port, Qt::LeftButton, {}, centre_of(0));
        // Held below the bottom without moving: rows keep coming and the selection with them.
        QTest::mouseMove(port, QPoint(20, port->height() + 10));
        const int first = v->value();
        QVERIFY(QTest::qWaitFor([&] { return v->value() >= first + 10; }, 3000));
        QCOMPARE(editor().selection().start, std::size_t{0});
        QVERIFY(!editor().selection().empty());
        QVERIFY(view().offset_at(QPoint(20, port->height() - 1)) <= editor().caret() + 8);
        // Back inside, it stops; held above the top, it goes back up.
        QTest::mouseMove(port, QPoint(20, port->height() / 2));
        const int inside = v->value();
        QTest::qWait(300);
        QCOMPARE(v->value(), inside);
        QTest::mouseMove(port, QPoint(20, -10));
        QVERIFY(QTest::qWaitFor([&] { return v->value() < inside - 5; }, 3000));
        // Released, it stops for good.
        QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(20, -10));
        const int released = v->value();
        const std::size_t caret = editor().caret();
        QTest::qWait(300);
        QCOMPARE(v->value(), released);
        QCOMPARE(editor().caret(), caret);
    }

    void horizontal_range_is_the_widest_line_data() {
        QTest::addColumn<Bytes>("text");
        QTest::newRow("Chinese") << "ab\r\n" + repeated(kZhong, 150) + "\r\nxyz";
        QTest::newRow("ASCII") << repeated("abcdefgh ", 60) + "\r\n" + repeated(kZhong, 20);
        QTest::newRow("tabs") << "x\r\n" + repeated("\ta", 40);
        QTest::newRow("boxed bytes") << repeated("\x80", 220) + "\r\n" + repeated(kZhong, 100);
    }

    void horizontal_range_is_the_widest_line() {
        QFETCH(Bytes, text);
        editor().set_word_wrap(false);
        editor().load_text(text);
        QCOMPARE(scrolled_width(), width_of(widest_of(text)));
        // The bar's end shows the line's last character, and no blank beyond it.
        QScrollBar* h = view().horizontalScrollBar();
        h->setValue(h->maximum());
        const std::size_t end = view().document().row_end(view().rows_so_far().longest_line_index());
        const int x = view().point_of(end).x();
        QVERIFY2(x >= view().viewport()->width() - 3 && x <= view().viewport()->width(),
                 qPrintable(QString::number(x)));
    }

    void horizontal_range_follows_edits() {
        editor().set_word_wrap(false);
        const Bytes text = "ab\r\n" + repeated(kZhong, 80);
        editor().load_text(text);
        const int before = scrolled_width();
        // Typing widens the range at once past the caret, then to the line's width.
        editor().set_caret(text.size());
        for (int i = 0; i < 30; ++i) QTest::keyClick(&view(), 'w');
        QVERIFY(scrolled_width() > before);
        QTRY_COMPARE(scrolled_width(), width_of(widest_of(text + repeated("w", 30))));
        // A new text sets it afresh.
        editor().load_text("short");
        QCOMPARE(scrolled_width(), std::max(width_of(widest_of("short")), view().viewport()->width()));
        QCOMPARE(view().horizontalScrollBar()->maximum(), 0);
    }

    // Edits redraw only the rows they change: what the screen then shows is what a full redraw
    // shows, in a wrapped long line, over short lines and with a selection replaced.
    void partial_redraws_leave_nothing_stale_data() {
        QTest::addColumn<Bytes>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selected");
        Bytes line;
        while (line.size() < 20'000) line += kZhong + "ab " + kZhong;
        Bytes rows;
        for (int i = 0; i < 40; ++i)
            rows += "row " + std::to_string(i) + " " + repeated(kZhong, i % 7) + "\r\n";
        QTest::newRow("long line") << line << 6000 << 0;
        QTest::newRow("short lines") << rows << 30 << 0;
        QTest::newRow("selection replaced") << rows << 30 << 12;
    }

    void partial_redraws_leave_nothing_stale() {
        QFETCH(Bytes, text);
        QFETCH(int, caret);
        QFETCH(int, selected);
        QApplication::setCursorFlashTime(0);  // the caret stays drawn
        editor().set_word_wrap(true);
        editor().load_text(text);
        editor().set_selection(
            kelpo::ByteRange::at(static_cast<std::size_t>(caret), static_cast<std::size_t>(selected)));
        editor().ensure_caret_visible();
        const auto shown = [&] {
            QApplication::processEvents();
            return view().screen()->grabWindow(view().winId()).toImage();
        };
        shown();
        for (const auto& [key, typed] : {std::pair{Qt::Key_Q, "q"},
                                         {Qt::Key_Space, " "},
                                         {Qt::Key_Backspace, ""},
                                         {Qt::Key_W, "w"},
                                         {Qt::Key_Delete, ""}}) {
            QTest::keyClick(&view(), key, {}, QString::fromLatin1(typed).isEmpty() ? 0 : typed[0]);
            const QImage partial = shown();
            QVERIFY(!partial.isNull());
            view().viewport()->update();
            QVERIFY2(shown() == partial, typed);
        }
        // Replaced away from the caret, as the search dialog does: the caret moves there.
        editor().replace_range(kelpo::ByteRange::at(editor().caret() + 200, 1), "z");
        const QImage partial = shown();
        view().viewport()->update();
        QVERIFY(shown() == partial);
        QApplication::setCursorFlashTime(1000);
    }

    void font_change_keeps_the_caret_in_view_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("larger") << 30;
        QTest::newRow("smaller") << 9;
    }

    void font_change_keeps_the_caret_in_view() {
        QFETCH(int, size);
        // One wrapped line of many rows, the caret deep inside it and on screen.
        Bytes line;
        while (line.size() < 200'000) line += kZhong + "ab " + kZhong;
        editor().set_word_wrap(true);
        editor().load_text(line);
        const std::size_t caret = line.size() / 2 - (line.size() / 2) % 7;
        editor().set_caret(caret);
        editor().ensure_caret_visible();
        view().verticalScrollBar()->setValue(view().verticalScrollBar()->value() + 5);  // not at the edge
        QVERIFY(view().viewport()->rect().contains(view().caret_rect()));
        view().setFont(kelpo::song_typeface(size));
        QCOMPARE(editor().caret(), caret);
        QVERIFY2(view().viewport()->rect().contains(view().caret_rect()),
                 qPrintable(QStringLiteral("caret at y %1").arg(view().caret_rect().y())));
    }
};

QTEST_MAIN(ViewScrollTest)
#include "view_scroll_test.moc"
