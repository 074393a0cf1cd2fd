// The caret's place in the status bar, and what a screen reader finds in the window: the
// editor named after its file, the bar's items named, the quick buttons pressable.

#include <QAccessible>
#include <QAction>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>

#include "app/status_panels.h"
#include "editor/editor_adapter.h"
#include "temp_folder.h"
#include "window_fixture.h"

using kelpo::Bytes;

// Drives a shown window through its editor, menu and accessibility interfaces, and compares what
// the status bar and the accessible tree report. The caret's place is not updated at once: a test
// moves the caret or types, calls turn() so that the event loop sleeps once, and only then reads
// the bar. Interfaces are fetched once and kept while the document changes, so names and
// descriptions must be worked out when they are asked for. Before each test the folder is emptied
// and a fresh window opened.
class StatusAccessTest : public QObject, protected WindowFixture, protected TempFolder {
    Q_OBJECT

    kelpo::StatusPanels* bar() { return m_window->status_bar(); }
    // One real turn of the event loop: it waits, so the bar catches up.
    static void turn() {
        QEventLoop loop;
        // exec() sleeps until the 5 ms timer ends it. A bare processEvents() could return without
        // sleeping, and the bar's count would still be due.
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Qt keeps and owns the interface it returns, so callers must not delete it.
    QAccessibleInterface* bar_access() { return QAccessible::queryAccessibleInterface(bar()); }
    QStringList item_names() {
        QStringList names;
        QAccessibleInterface* b = bar_access();
        for (int i = 0; i < b->childCount(); ++i) names << b->child(i)->text(QAccessible::Name);
        return names;
    }

private slots:
    void init() {
        clear();
        QVERIFY(open_window());
    }
    void cleanup() { close_window(); }

    void the_caret_panel_counts_hard_lines_and_characters() {
        // 中 is a pair, 81 30 81 30 a four-byte form, 80 a boxed byte: one character each.
        const Bytes text = "ab\r\n\xD6\xD0\x81\x30\x81\x30\x80z\r\n";
        struct Case {
            std::size_t offset;
            QString shown;
        } cases[] = {
            {0, "行 1，列 1"},  {2, "行 1，列 3"},  {4, "行 2，列 1"},  {6, "行 2，列 2"},
            {10, "行 2，列 3"}, {11, "行 2，列 4"}, {12, "行 2，列 5"}, {14, "行 3，列 1"},
        };
        window().editor().replace_text(text);
        for (const auto& c : cases) {
            window().editor().set_caret(c.offset);
            turn();
            QCOMPARE(bar()->position(), c.shown);
            QCOMPARE(bar()->position_description(), QStringLiteral("字节偏移 %1").arg(c.offset));
        }
    }

    void keys_move_it_and_word_wrap_still_counts_hard_lines() {
        QVERIFY(memo()->word_wrap());
        const Bytes row(3000, 'x');  // many display rows at this width
        window().editor().replace_text(row + "\r\nend");
        window().editor().set_caret(0);
        turn();
        QCOMPARE(bar()->position(), QStringLiteral("行 1，列 1"));
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_End);
        turn();
        // Two rows down and then End leave the caret at the end of a display row, still inside the
        // first hard line. Each x is one byte, so the column is the caret's offset plus 1.
        const std::size_t caret = window().editor().selection().start;
        QVERIFY(caret > 0 && caret < row.size());
        QCOMPARE(bar()->position(), QStringLiteral("行 1，列 %1").arg(caret + 1));
        QTest::keyClick(memo(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo(), "ab");
        turn();
        // "end" and the typed "ab" put five characters before the caret, hence column 6 of the
        // second hard line.
        QCOMPARE(bar()->position(), QStringLiteral("行 2，列 6"));
    }

    // Keys that come in one burst are counted once, when the loop waits next: not per key.
    void a_burst_of_keys_is_counted_when_the_loop_waits() {
        turn();
        QCOMPARE(bar()->position(), QStringLiteral("行 1，列 1"));
        QTest::keyClicks(memo(), "abcdefghijklmnopqrst");
        QCOMPARE(window().editor().text(), Bytes("abcdefghijklmnopqrst"));
        // The text already holds the 20 letters, but the loop has not slept yet, so the bar still
        // shows the old place.
        QCOMPARE(bar()->position(), QStringLiteral("行 1，列 1"));
        turn();
        QCOMPARE(bar()->position(), QStringLiteral("行 1，列 21"));
    }

    void the_editor_is_named_after_its_file() {
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(memo());
        QCOMPARE(editor->role(), QAccessible::EditableText);
        QCOMPARE(editor->text(QAccessible::Name), QStringLiteral("新文件.txt"));
        QCOMPARE(editor->text(QAccessible::Description), QStringLiteral("新文件.txt"));
        const QString doc = write("sub/a.txt", "text");
        // This queued path is what FakePrompts answers when the open command asks for a file.
        m_prompts.paths = {doc};
        window().menu_item("n_open")->trigger();
        QCOMPARE(editor->text(QAccessible::Name), QStringLiteral("a.txt"));
        // The description of an opened file is its absolute path; an untitled document has only
        // its name to give.
        QCOMPARE(editor->text(QAccessible::Description), QFileInfo(doc).absoluteFilePath());
        window().menu_item("n_new")->trigger();
        QCOMPARE(editor->text(QAccessible::Name), QStringLiteral("新文件.txt"));
    }

    void every_status_item_has_a_name_and_the_quick_buttons_press() {
        turn();
        QAccessibleInterface* b = bar_access();
        QCOMPARE(b->role(), QAccessible::StatusBar);
        QCOMPARE(b->text(QAccessible::Name), QStringLiteral("状态栏"));
        QCOMPARE(item_names(), (QStringList{"横读变竖读", "去空行", "加空列", "左右置换", "恢复特别处理",
                                            "路径", "编码", "行 1，列 1"}));
        for (int i = 0; i < b->childCount(); ++i) {
            QAccessibleInterface* item = b->child(i);
            QCOMPARE(item->parent(), b);
            QCOMPARE(b->indexOfChild(item), i);
            // The five quick buttons come first and can be pressed; path, encoding and caret place
            // follow as plain text without an action interface.
            QCOMPARE(item->role(), i < 5 ? QAccessible::Button : QAccessible::StaticText);
            QCOMPARE(item->actionInterface() != nullptr, i < 5);
            QVERIFY(!item->rect().isEmpty());
            // rect() and childAt() both use screen coordinates, so the centre of each item must
            // lead back to that same interface.
            QCOMPARE(b->childAt(item->rect().center().x(), item->rect().center().y()), item);
        }
        QCOMPARE(b->child(5)->text(QAccessible::Description), QStringLiteral("新文件.txt"));
        QCOMPARE(b->child(6)->text(QAccessible::Description), QStringLiteral("GBK"));
        QCOMPARE(b->child(7)->text(QAccessible::Description), QStringLiteral("字节偏移 0"));

        // Pressed, a quick button runs its command as a click would, and then names the other.
        window().editor().replace_text("ab\r\n\r\ncd\r\n");
        b->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window().editor().text(), Bytes("ab\r\ncd\r\n"));
        QCOMPARE(bar()->panel_text(1), QStringLiteral("○"));
        QCOMPARE(b->child(1)->text(QAccessible::Name), QStringLiteral("加空行"));
        // The restore button brings back the text as it was before the blank line was taken out.
        b->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window().editor().text(), Bytes("ab\r\n\r\ncd\r\n"));
        b->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(b->child(0)->text(QAccessible::Name), QStringLiteral("竖读变横读"));
    }
};

QTEST_MAIN(StatusAccessTest)
#include "status_access_test.moc"
