// Open and the command line take regular files only: a FIFO, a socket or a device is refused
// at once with a message, and the window keeps what it had.

#include <QAction>
#include <QTest>
#include <sys/stat.h>

#include <memory>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

using kelpo::Bytes;
using kelpo::MainWindow;

class NonRegularFileTest : public QObject, protected TempFolder {
    Q_OBJECT

private slots:
    void init() { clear(); }

    void open_refuses_a_fifo_and_a_device_at_once() {
        const QString fifo = path("fifo");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString doc = write("doc.txt", "kept");
        struct Case {
            QString path;
            QString what;
        } cases[] = {{fifo, QStringLiteral("管道")}, {QStringLiteral("/dev/null"), QStringLiteral("设备")}};
        for (const Case& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {doc});
            prompts.paths = {c.path};
            w.menu_item(QStringLiteral("n_open"))->trigger();
            QCOMPARE(prompts.shown.size(), 2);
            QCOMPARE(prompts.shown[0].kind, QStringLiteral("open"));
            QCOMPARE(prompts.shown[1].kind, QStringLiteral("error"));
            QCOMPARE(prompts.shown[1].text, QStringLiteral("无法打开“") + c.path + QStringLiteral("”：它是") +
                                                c.what +
                                                QStringLiteral("，不是普通文件。墨舟只打开普通文本文件。"));
            QCOMPARE(w.editor().text(), Bytes("kept"));
            QCOMPARE(w.current_path(), doc);
        }
    }

    void a_fifo_on_the_command_line_gives_a_new_document() {
        const QString fifo = path("fifo");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        FakePrompts prompts;
        MainWindow w(prompts, {fifo});
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.shown[0].text.contains(QStringLiteral("管道")));
        QVERIFY(w.is_untitled());
        QCOMPARE(w.current_path(), kelpo::kNewFileName);
    }
};

QTEST_MAIN(NonRegularFileTest)
#include "non_regular_file_test.moc"
