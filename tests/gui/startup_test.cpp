// Start-up: the document state, caption and status panel for each kind of argument.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/early_read.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

using kelpo::MainWindow;

// Builds a real main window from an argument list and checks what the user is left with: text,
// path, caption, change state and the prompts raised on the way. The window gets its FakePrompts
// and loads its argument during construction, so the prompts object is made first and can be
// inspected straight afterwards. An argument that cannot be loaded must end in the state that
// expect_new_document() checks. The temporary folder lives as long as the test object and is not
// cleared between tests, so files and links made by one test are still there in the next.
class StartupTest : public QObject, protected TempFolder {
    Q_OBJECT

    static void expect_new_document(MainWindow& w) {
        // A new document has a blank before the dash, while an opened file has none, as in
        // "a.txt-墨舟". A check that fails in this helper returns from the helper only, so the
        // calling test still runs its next lines.
        QCOMPARE(w.windowTitle(), QStringLiteral("新文件.txt -墨舟"));
        QCOMPARE(w.current_path(), QStringLiteral("新文件.txt"));
        QVERIFY(w.is_untitled());
        QVERIFY(!w.is_modified());
        QCOMPARE(w.editor().text(), kelpo::Bytes());
    }

private slots:
    void no_argument() {
        FakePrompts prompts;
        MainWindow w(prompts, {});
        expect_new_document(w);
        QVERIFY(prompts.shown.isEmpty());
    }

    // The outer frame at the designed place, from the first showing on.
    void window_starts_at_its_designed_position() {
        FakePrompts prompts;
        MainWindow w(prompts, {});
        w.show();
        // The window manager adds its frame when the window comes on screen, so frameGeometry() is
        // read only after the exposure.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.frameGeometry().topLeft(), QPoint(244, 163));
    }

    // The file read while Qt starts is handed to the window's first load of that very path
    // and capacity, errors included; any other is dropped, and each is taken once.
    void early_read_goes_to_its_own_path_once() {
        const std::string a = QFile::encodeName(write("a.txt", "one\ntwo")).toStdString();
        const std::string b = QFile::encodeName(write("b.txt", "other")).toStdString();
        const std::size_t cap = kelpo::AppSettings{}.max_document_bytes;
        kelpo::start_early_read(a, cap);
        const auto taken = kelpo::take_early_read(a, cap);
        QVERIFY(taken.has_value());
        // The early read already carries the editor's line breaks: the lone \n became \r\n, so 7
        // bytes on disk give 8 here.
        QCOMPARE(QByteArray::fromStdString(taken->bytes), QByteArray("one\r\ntwo"));
        QVERIFY(taken->seen == kelpo::file_stamp(a));
        QVERIFY(!kelpo::take_early_read(a, cap).has_value());
        kelpo::start_early_read(a, cap);
        // Asking for b yields nothing and also discards the read of a, which is why the next take
        // of a is empty too.
        QVERIFY(!kelpo::take_early_read(b, cap).has_value());
        QVERIFY(!kelpo::take_early_read(a, cap).has_value());
        kelpo::start_early_read(a, cap);
        // The path matches but the capacity, 4 instead of cap, does not, so the read is not handed
        // over.
        QVERIFY(!kelpo::take_early_read(a, 4).has_value());
        kelpo::start_early_read(a, 4);
        // The file's 7 bytes exceed the capacity of 4. Starting the read reports nothing; the
        // error comes out of the take, as it does for the missing file below.
        QVERIFY_THROWS_EXCEPTION(kelpo::CapacityError, kelpo::take_early_read(a, 4));
        kelpo::start_early_read(path("gone.txt").toStdString(), cap);
        QVERIFY_THROWS_EXCEPTION(kelpo::FileError,
                                 kelpo::take_early_read(path("gone.txt").toStdString(), cap));

        // The window opened on the path takes it.
        kelpo::start_early_read(a, cap);
        FakePrompts prompts;
        // The window runs on default settings, whose max_document_bytes is the same value as cap;
        // with another capacity the pending read would not match.
        MainWindow w(prompts, {QString::fromStdString(a)});
        QCOMPARE(QByteArray::fromStdString(w.editor().text()), QByteArray("one\r\ntwo"));
        QVERIFY(!kelpo::take_early_read(a, cap).has_value());
        QVERIFY(prompts.shown.isEmpty());
    }

    void existing_file_by_absolute_path() {
        // Mixed breaks on purpose: the lone \n must gain a \r, the \r\n must not be doubled, and
        // the two GBK bytes of 中 must come through unchanged.
        const QString path = write("a.txt", "line one\nline two\r\n\xD6\xD0");
        FakePrompts prompts;
        MainWindow w(prompts, {path});
        QCOMPARE(w.editor().text(), kelpo::Bytes("line one\r\nline two\r\n\xD6\xD0"));
        QCOMPARE(w.current_path(), path);
        QCOMPARE(w.windowTitle(), QStringLiteral("a.txt-墨舟"));
        QVERIFY(!w.is_untitled());
        QVERIFY(!w.is_modified());  // the load itself is no change
        QVERIFY(!w.editor().can_undo());
    }

    void existing_file_by_relative_path() {
        write("rel.txt", "relative");
        const QString old = QDir::currentPath();
        // The working directory belongs to the whole process. It is put back as soon as the window
        // is built, because the load has happened by then; the path must still read as it was
        // given, not made absolute.
        QDir::setCurrent(m_dir.path());
        FakePrompts prompts;
        MainWindow w(prompts, {QStringLiteral("rel.txt")});
        QDir::setCurrent(old);
        QCOMPARE(w.current_path(), QStringLiteral("rel.txt"));
        QCOMPARE(w.windowTitle(), QStringLiteral("rel.txt-墨舟"));
        QCOMPARE(w.editor().text(), kelpo::Bytes("relative"));
    }

    void missing_path_warns_then_starts_new() {
        const QString missing = m_dir.filePath("missing.txt");
        // QFile::link() does not replace an existing entry, so this name must stay unused by the
        // other tests that share the folder. The link's target does not exist, and such a link
        // counts as missing just like a path with no entry.
        QVERIFY(QFile::link(m_dir.filePath("nowhere"), m_dir.filePath("dangling.txt")));
        for (const QString& arg : {missing, m_dir.filePath("dangling.txt")}) {
            FakePrompts prompts;
            MainWindow w(prompts, {arg});
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown[0].kind, QStringLiteral("warning"));
            QCOMPARE(prompts.shown[0].caption, QStringLiteral("提示讯息"));
            QCOMPARE(prompts.shown[0].text, QStringLiteral("找不到指定的文本文件:") + arg);
            expect_new_document(w);
        }
    }

    // A folder, or a device that is no text, is there: the error says what it is.
    void a_folder_or_a_device_says_what_it_is_then_starts_new() {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath("zero-link.txt")));
        struct Case {
            QString arg;
            QString message_part;
        } cases[] = {
            {m_dir.path(), QStringLiteral("”：这是一个目录。")},
            {m_dir.filePath("zero-link.txt"), QStringLiteral("它是设备，不是普通文件")},
        };
        for (const auto& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {c.arg});
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
            // The message names the argument as given: for the link that is its own path, not the
            // /dev/zero it leads to.
            QVERIFY2(prompts.shown[0].text.contains(c.arg), qPrintable(prompts.shown[0].text));
            QVERIFY2(prompts.shown[0].text.contains(c.message_part), qPrintable(prompts.shown[0].text));
            expect_new_document(w);
        }
    }

    void only_the_first_argument_counts() {
        const QString first = write("first.txt", "one");
        FakePrompts prompts;
        // Had the missing second path or the "-x" been looked at, a prompt would have been
        // recorded.
        MainWindow w(prompts, {first, m_dir.filePath("nothing-here.txt"), QStringLiteral("-x")});
        QCOMPARE(w.editor().text(), kelpo::Bytes("one"));
        QVERIFY(prompts.shown.isEmpty());
    }

    void caption_is_the_name_after_the_last_slash() {
        QDir(m_dir.path()).mkdir("sub");
        const QString path = write("sub/b\\c.txt", "x");  // a backslash is part of the name
        FakePrompts prompts;
        MainWindow w(prompts, {path});
        QCOMPARE(w.windowTitle(), QStringLiteral("b\\c.txt-墨舟"));
    }

    void unreadable_files_show_the_error_and_start_new() {
        // The length 5 is passed because the literal holds a zero byte, at which QByteArray would
        // otherwise stop after "ab". Offsets in the message count from 0, so the zero after a and
        // b is at 2.
        struct Case {
            QString name;
            QByteArray bytes;
            QString message_part;
        } cases[] = {
            {"zero.txt", QByteArray("ab\0cd", 5), QStringLiteral("偏移 2 处有一个零字节")},
            {"big.txt", QByteArray(65, 'x'), "Text exceeds memo capacity"},
        };
        for (const auto& c : cases) {
            const QString path = write(c.name, c.bytes);
            FakePrompts prompts;
            kelpo::AppSettings settings;
            // With room for 64 bytes, the 65 of big.txt are one too many, while zero.txt fits and
            // fails on its content alone.
            settings.max_document_bytes = 64;
            MainWindow w(prompts, {path}, settings);
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
            QVERIFY2(prompts.shown[0].text.contains(c.message_part), qPrintable(prompts.shown[0].text));
            expect_new_document(w);
        }
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
