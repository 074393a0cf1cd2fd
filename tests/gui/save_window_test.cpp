// The window's save against what another program or a killed save left: a change that kept
// the size and the time, and the copy of the old bytes an in-place save killed part-way left.

#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

using kelpo::Answer;
using kelpo::Bytes;
using kelpo::MainWindow;

namespace {

// Saves and opens real files in a temporary folder, with prompts that return queued answers and
// record the boxes shown, and then compares the bytes on disk. dead_pid forks a child that exits
// at once and waits for it, so the number it returns belongs to a process that has ended. That
// number goes into the name of a leftover copy, which the window is then expected to offer for
// recovery, at open or at save. Answers are queued before the call that asks, and init empties the
// folder before a test.
pid_t dead_pid() {
    const pid_t child = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited, which belong to the
    // test process.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

class SaveWindowTest : public QObject, protected TempFolder {
    Q_OBJECT

    // A hard-linked file and the copy a save of a process that is gone left beside it.
    QString killed_save(QString& copy) {
        // The file gets a second name, b.txt, so a test can tell whether a restore writes into the
        // same file or puts a new one in its place.
        const QString file = write("a.txt", "half of the ne");
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(path("b.txt")).constData());
        copy = write(QStringLiteral(".a.txt.kelpo-copy-%1-7").arg(dead_pid()), "old bytes");
        return file;
    }

private slots:
    void init() { clear(); }

    void a_change_that_keeps_size_and_time_is_noticed() {
        const QString file = write("doc.txt", "first");
        FakePrompts prompts;
        MainWindow w(prompts, {file});
        struct stat before {};
        ::stat(QFile::encodeName(file).constData(), &before);
        {
            // The block closes the file before the times are put back; a later flush would move
            // the modification time again.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write("FIRST");
        }
        // Access time first, then modification time, as utimensat expects. "FIRST" is as long as
        // "first", so size and both times now match the earlier state.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        // A range of length 0 at 5 inserts after the fifth byte and makes the document modified,
        // so there is something to save.
        w.editor().replace_range(kelpo::ByteRange::at(5, 0), "!");
        prompts.answers = {Answer::No};
        w.save();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].text, QStringLiteral("文件已被其他程序修改，是否覆盖？"));
        QCOMPARE(read(file), QByteArray("FIRST"));
        QVERIFY(w.is_modified());
        w.set_modified(false);
    }

    // The second save must take the file as the first one left it for its own; otherwise it would
    // ask about a change the window made itself.
    void an_unchanged_file_saves_without_a_question() {
        const QString file = write("doc.txt", "first");
        FakePrompts prompts;
        MainWindow w(prompts, {file});
        w.editor().replace_range(kelpo::ByteRange::at(5, 0), "!");
        w.save();
        w.editor().replace_range(kelpo::ByteRange::at(6, 0), "?");
        w.save();
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(read(file), QByteArray("first!?"));
    }

    void the_copy_of_a_killed_save_is_offered_at_open() {
        for (const Answer a : {Answer::Yes, Answer::No}) {
            // init runs once for the slot, so the second answer needs its own clean folder.
            clear();
            QString copy;
            const QString file = killed_save(copy);
            FakePrompts prompts;
            // Queued before the window is built, because the question comes while it opens the
            // file.
            prompts.answers = {a};
            MainWindow w(prompts, {file});
            QCOMPARE(prompts.shown.size(), 1);
            QCOMPARE(prompts.shown[0].text,
                     QStringLiteral("发现上次保存中断时留下的原文副本“") + copy + QStringLiteral("”，“") +
                         file +
                         QStringLiteral("”可能没有保存完整。是否用副本恢复原文？选择“否”将删除副本。"));
            const QByteArray expected = a == Answer::Yes ? "old bytes" : "half of the ne";
            QCOMPARE(read(file), expected);
            // b.txt shares its content with a.txt, so it shows the restored bytes only if they
            // were written in place.
            QCOMPARE(read(path("b.txt")), expected);
            QCOMPARE(QByteArray::fromStdString(w.editor().text()), expected);
            QVERIFY(!QFile::exists(copy));
        }
    }

    void the_copy_of_a_killed_save_is_offered_at_save() {
        const QString file = write("a.txt", "text");
        FakePrompts prompts;
        MainWindow w(prompts, {file});
        // Written after the window opened the file, so the question can only come from the save.
        const QString copy = write(QStringLiteral(".a.txt.kelpo-copy-%1-7").arg(dead_pid()), "old bytes");
        w.editor().replace_range(kelpo::ByteRange::at(0, 0), "new ");
        prompts.answers = {Answer::Yes};
        w.save();
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.shown[0].text.startsWith(QStringLiteral("发现上次保存中断时留下的原文副本“") + copy));
        QVERIFY(!QFile::exists(copy));
        // The editor's text wins even after Yes: "old bytes" does not end up in the file.
        QCOMPARE(read(file), QByteArray("new text"));
    }
};

QTEST_MAIN(SaveWindowTest)
#include "save_window_test.moc"
