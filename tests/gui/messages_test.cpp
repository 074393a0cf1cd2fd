// What the window says when a file or the printer fails: its own sentences, in Chinese.

#include <QAction>
#include <QPrinterInfo>
#include <QTest>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

using kelpo::Answer;
using kelpo::MainWindow;

class MessagesTest : public QObject, protected TempFolder {
    Q_OBJECT

private slots:
    void init() { clear(); }

    void opening_a_file_that_fails_says_why_in_chinese() {
        const QString wide = write("wide.txt", QByteArray("\xFF\xFE\0\0\x2D\x4E\0\0", 8));
        const QString zero = write("zero.txt", QByteArray("ab\0c", 4));
        struct Case {
            QString path;
            QString text;
        } cases[] = {
            {path("missing.txt"), "无法打开文件“" + path("missing.txt") + "”：没有那个文件或目录。"},
            {wide, "无法打开文件“" + wide +
                       "”：这是 UTF-32 文本（以 UTF-32 字节顺序标记开头）；墨舟只读 GBK、UTF-8、UTF-16 和 "
                       "Big5 文件。"},
            {zero, "无法打开文件“" + zero + "”：偏移 2 处有一个零字节，这不是文本文件。"},
            {m_dir.path(), "无法打开文件“" + m_dir.path() + "”：这是一个目录。"},
        };
        for (const auto& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {});
            prompts.paths = {c.path};
            w.menu_item("n_open")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QCOMPARE(prompts.shown.last().text, c.text);
        }
    }

    void saving_that_fails_says_why_in_chinese() {
        struct Case {
            QString path;
            QString text;
        } cases[] = {
            {QStringLiteral("/dev/full"), QStringLiteral("无法写入文件“/dev/full”：设备上没有空间。")},
            {path("none/x.txt"), "无法创建文件“" + path("none/x.txt") + "”：没有那个文件或目录。"},
        };
        for (const auto& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {});
            w.editor().replace_text("text");
            prompts.paths = {c.path};
            prompts.answers = {Answer::Yes};  // /dev/full is there: overwrite it
            w.menu_item("n_save")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QCOMPARE(prompts.shown.last().text, c.text);
            QVERIFY(w.is_modified());
            w.set_modified(false);
        }
    }

    void printing_without_a_printer_says_so_and_prints_nothing() {
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
        FakePrompts prompts;
        MainWindow w(prompts, {});
        w.editor().replace_text("text");
        w.menu_item("n_print")->trigger();
        QCOMPARE(prompts.count("error"), 1);
        QCOMPARE(prompts.shown.last().text, QStringLiteral("没有可用的默认打印机，未打印任何内容。"));
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
