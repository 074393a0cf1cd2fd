// The file commands as a person uses them, with FakePrompts answering the boxes and dialogs.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/vela_pad.h"
#include "editor/editor_adapter.h"
#include "fake_prompts.h"
#include "temp_folder.h"

using kelpo::Answer;
using kelpo::Bytes;
using kelpo::MainWindow;

// Drives a real MainWindow through New, Open, Save, Save As, Print and closing, and checks the
// outcome in the files on disk, the window's path, title and flags, and the boxes shown. A test
// writes its files, builds a window over them, queues answers and paths in FakePrompts, runs a
// command and compares. The queues are consumed front first, so they must be filled in the order
// the command asks; once empty they mean No or Cancel. The record of shown boxes grows until a
// test clears it, so counts cover all commands run since then.
class FileTest : public QObject, protected TempFolder {
    Q_OBJECT

    static void type(MainWindow& w, const Bytes& bytes) {
        // The bytes go in at the caret, which is at the start after a load: typing "edited " over
        // a file holding "old" gives "edited old". A second call continues after the first, so
        // "mine " and then "+" give "mine +loaded".
        w.editor().replace_selection(bytes);
        // QVERIFY returns from this helper only; after a failure here the calling test is marked
        // failed but runs on.
        QVERIFY(w.is_modified());
    }
    inline static const QString kChangedOutside = QStringLiteral("文件已被其他程序修改，是否覆盖？");
    // A modification time no save of ours gives, so a same-size outside write shows.
    inline static const struct timespec kOldTime[2] = {{0, UTIME_OMIT}, {1000000, 0}};

    // For an untitled document p is the bare placeholder name, for a titled one the full path.
    static QString question_text(const QString& p) {
        return QStringLiteral("文件已经改变，是否保存“") + p + QStringLiteral("”?");
    }

private slots:
    // Qt Test calls this before each test function, not before each round of a loop inside one, so
    // the loops write their files again themselves.
    void init() { clear(); }

    // The save prompt's outcomes, as New, Open and closing see them.
    void prompt_outcomes_for_new_open_and_close() {
        // The number of the caller ends up in the failure message: 0 is New, 1 is Open, 2 is
        // Close.
        enum Caller { New, Open, Close };
        struct Case {
            const char* name;
            bool changed, titled;
            std::optional<Answer> answer;  // none: no box expected
            // Queues a cancelled Save As dialog. It matters only for an untitled document, where
            // Yes has no file to write to and must ask for one.
            bool save_as_cancelled;
            // Whether the command was carried out after the prompt, as opposed to being stopped by
            // it.
            bool goes_on;
            bool saved;
        } cases[] = {
            {"unchanged", false, true, std::nullopt, false, true, false},
            {"yes_saves", true, true, Answer::Yes, false, true, true},
            {"yes_save_as_cancelled", true, false, Answer::Yes, true, false, false},
            {"no", true, true, Answer::No, false, true, false},
            {"cancel", true, true, Answer::Cancel, false, false, false},
        };
        // Three callers times five cases: the same answer must have the same effect whichever
        // command raised the prompt.
        for (const Caller caller : {New, Open, Close}) {
            for (const auto& c : cases) {
                // Written afresh each round, because the yes_saves case leaves "edited old" in it.
                const QString doc = write("doc.txt", "old");
                const QString other = write("other.txt", "other text");
                // Declared before the window, which keeps using it for later commands, so that it
                // is destroyed after the window.
                FakePrompts prompts;
                MainWindow w(prompts, c.titled ? QStringList{doc} : QStringList{});
                if (c.changed) type(w, "edited ");
                if (c.answer) prompts.answers.push_back(*c.answer);
                // This must be queued before the path for Open: the Save As dialog comes up first
                // and takes the front entry. If the order were turned round, Save As would be
                // handed other.txt.
                if (c.save_as_cancelled) prompts.paths.push_back(std::nullopt);
                if (caller == Open) prompts.paths.push_back(other);
                bool went_on = false;
                if (caller == New) {
                    w.new_file();
                    // Both halves count: an emptied editor that kept the old path would not be a
                    // new document.
                    went_on = w.editor().text().empty() && w.is_untitled();
                } else if (caller == Open) {
                    w.open();
                    went_on = w.editor().text() == "other text";
                } else {
                    w.show();
                    // QWidget::close returns false when the window refuses the close event, which
                    // is how a stopped close shows.
                    went_on = w.close();
                }
                const QString what = QString("%1 via %2").arg(c.name).arg(int(caller));
                QVERIFY2(went_on == c.goes_on, qPrintable(what));
                // Only question boxes are counted; the file dialogs are recorded under "open" and
                // "save".
                QCOMPARE(prompts.count("question"), c.answer ? 1 : 0);
                if (c.answer) QCOMPARE(prompts.shown[0].text, question_text(c.titled ? doc : "新文件.txt"));
                // Compared in both directions, so a case that should not save also fails if the
                // file was written.
                QCOMPARE(read(doc) == "edited old", c.saved);
                if (!c.goes_on) QVERIFY(w.is_modified());
                w.set_modified(false);  // let the window go
            }
        }
    }

    // No to the save prompt, then no file chosen: the document is still the changed one, so
    // closing asks again instead of dropping the edit.
    void open_cancelled_after_no_keeps_the_document_changed() {
        const QString doc = write("doc.txt", "old");
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        type(w, "edited ");
        // No lets Open go on to its dialog, and the empty path then cancels that dialog. The edit
        // was given up only for a file that never came, so it must still count as unsaved.
        prompts.answers.push_back(Answer::No);
        prompts.paths.push_back(std::nullopt);
        w.open();
        QCOMPARE(w.editor().text(), Bytes("edited old"));
        QVERIFY(w.is_modified());
        prompts.answers.push_back(Answer::Cancel);
        w.show();
        QVERIFY(!w.close());
        // One question from Open and one from the close: the earlier No is not remembered.
        QCOMPARE(prompts.count("question"), 2);
        w.set_modified(false);
    }

    void new_on_an_unchanged_document_asks_nothing() {
        const QString doc = write("a.txt", "text");
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        w.menu_item("n_new")->trigger();
        // An empty record rules out file dialogs as well as questions.
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(w.editor().text(), Bytes());
        QCOMPARE(w.current_path(), QStringLiteral("新文件.txt"));
        QCOMPARE(w.windowTitle(), QStringLiteral("新文件.txt-墨舟"));
        QVERIFY(w.is_untitled());
        QVERIFY(!w.is_modified());
    }

    void open_presets_the_dialog_and_sets_the_document() {
        const QString doc = write("lf.txt", "one\ntwo\n");
        FakePrompts prompts;
        MainWindow w(prompts, {});
        // No choice is queued with the path, so the fake returns the encoding preset in the
        // dialog.
        prompts.paths.push_back(doc);
        w.menu_item("n_open")->trigger();
        QCOMPARE(prompts.file_dialogs.size(), 1);
        QCOMPARE(prompts.file_dialogs[0].file_name, QStringLiteral("*.txt"));
        QCOMPARE(prompts.file_dialogs[0].filter, QStringLiteral("文本文件|*.txt|所有文件|*.*"));
        QCOMPARE(prompts.file_dialogs[0].default_suffix, QString());  // a name is taken as typed
        QCOMPARE(w.current_path(), doc);
        QCOMPARE(w.windowTitle(), QStringLiteral("lf.txt-墨舟"));
        QVERIFY(!w.is_modified());
        QVERIFY(!w.is_untitled());
        // LF line ends come in as CR LF and go out so on the next save.
        w.menu_item("n_quitsave")->trigger();
        // The document was not modified, yet Save still writes it: the 8 bytes loaded become 10,
        // one CR for each of the two lines.
        QCOMPARE(read(doc), QByteArray("one\r\ntwo\r\n"));
    }

    // Runs the same command twice: first with no path queued, which the fake treats as a cancelled
    // dialog, then with one. The cancelled round must leave both flags set, or the typed text
    // could later be dropped without a question.
    void save_on_an_untitled_document_runs_save_as() {
        FakePrompts prompts;
        MainWindow w(prompts, {});
        type(w, "abc");
        w.menu_item("n_quitsave")->trigger();  // cancelled
        QCOMPARE(prompts.file_dialogs.size(), 1);
        QCOMPARE(prompts.file_dialogs[0].title, QStringLiteral("另存为"));
        QCOMPARE(prompts.file_dialogs[0].file_name, QStringLiteral("新文件.txt"));
        QCOMPARE(prompts.file_dialogs[0].filter, QStringLiteral("文本文件|*.txt"));
        QCOMPARE(prompts.file_dialogs[0].filter_index, 1);
        QCOMPARE(prompts.file_dialogs[0].default_suffix, QStringLiteral("txt"));
        QVERIFY(w.is_untitled());
        QVERIFY(w.is_modified());
        prompts.paths.push_back(path("named.txt"));
        w.menu_item("n_quitsave")->trigger();
        // named.txt did not exist before, so no overwrite question comes between the dialog and
        // the write.
        QCOMPARE(read(path("named.txt")), QByteArray("abc"));
        QVERIFY(!w.is_untitled());
        QVERIFY(!w.is_modified());
        QCOMPARE(w.current_path(), path("named.txt"));
        QCOMPARE(w.windowTitle(), QStringLiteral("named.txt-墨舟"));
    }

    // Covers both sides of the rule: a save is silent only while the file on disk is still as it
    // was loaded. The first window's file is changed behind its back, the second window loads the
    // file anew.
    void save_on_a_titled_document_writes_without_asking() {
        const QString doc = write("t.txt", "on disk");
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        write("t.txt", "written elsewhere");
        ::utimensat(AT_FDCWD, QFile::encodeName(doc).constData(), kOldTime, 0);
        // The file on disk is no longer what was loaded: the save asks first; No keeps it.
        w.menu_item("n_quitsave")->trigger();
        // Nothing was queued, so the fake answered No and the outside text survived. The question
        // comes although the document itself was never edited.
        QCOMPARE(read(doc), QByteArray("written elsewhere"));
        QCOMPARE(prompts.count("question"), 1);
        QCOMPARE(prompts.shown[0].text, kChangedOutside);
        // A file that is as the load left it is written without a word.
        write("t.txt", "on disk");
        MainWindow again(prompts, {doc});
        // Both windows share one FakePrompts, so the first window's question has to go before the
        // record can be expected empty.
        prompts.shown.clear();
        again.menu_item("n_quitsave")->trigger();
        QCOMPARE(read(doc), QByteArray("on disk"));
        QVERIFY(prompts.shown.isEmpty());
    }

    // Another program writes the open file: the next save asks; Yes overwrites it, No leaves
    // the file and the document as they are.
    void a_save_over_an_outside_change_asks_first() {
        // Three ways a file can change: another size, the same size with another modification
        // time, and a different file moved onto the same name.
        enum Change { Rewritten, SameSizeNewTime, Replaced };
        struct Case {
            const char* name;
            Change change;
            Answer answer;
        } cases[] = {
            {"rewritten_yes", Rewritten, Answer::Yes},
            {"rewritten_no", Rewritten, Answer::No},
            {"same_size_new_time_no", SameSizeNewTime, Answer::No},
            {"same_size_new_time_yes", SameSizeNewTime, Answer::Yes},
            {"replaced_by_another_file_no", Replaced, Answer::No},
        };
        for (const auto& c : cases) {
            const QString doc = write("doc.txt", "loaded");
            FakePrompts prompts;
            MainWindow w(prompts, {doc});
            type(w, "mine ");
            // "loaded" and "LOADED" are both 6 bytes, so comparing sizes would miss that change;
            // the Rewritten text is longer.
            const QByteArray outside = c.change == Rewritten ? "another program's text" : "LOADED";
            if (c.change == Replaced) {
                write("other.txt", outside);
                // POSIX rename replaces an existing target, which QFile::rename refuses to do. The
                // path then leads to a different file than the one loaded.
                QVERIFY(::rename(QFile::encodeName(path("other.txt")).constData(),
                                 QFile::encodeName(doc).constData()) == 0);
            } else {
                write("doc.txt", outside);
            }
            ::utimensat(AT_FDCWD, QFile::encodeName(doc).constData(), kOldTime, 0);
            // Assigning replaces the whole queue. With a single answer in it, an unexpected second
            // question would get No and show in the count.
            prompts.answers = {c.answer};
            w.menu_item("n_quitsave")->trigger();
            QCOMPARE(prompts.count("question"), 1);
            QCOMPARE(prompts.shown[0].text, kChangedOutside);
            if (c.answer == Answer::Yes) {
                // Yes writes the whole document over the file; nothing of the outside text is
                // merged in.
                QCOMPARE(read(doc), QByteArray("mine loaded"));
                QVERIFY(!w.is_modified());
                // Its own save is what it saw last: the next one does not ask.
                type(w, "+");
                w.menu_item("n_quitsave")->trigger();
                // The count is cumulative, so still 1 means the second save asked nothing. Had the
                // first save not refreshed what the window knows of the file, its own write would
                // look like an outside change.
                QCOMPARE(prompts.count("question"), 1);
                QCOMPARE(read(doc), QByteArray("mine +loaded"));
            } else {
                QCOMPARE(read(doc), outside);
                QVERIFY(w.is_modified());
                // After No the user loses neither version: the file keeps the outside text, the
                // editor keeps the edit.
                QCOMPARE(w.editor().text(), Bytes("mine loaded"));
            }
        }
    }

    // Closing a changed document whose file was written elsewhere: the save question, then the
    // overwrite question; No to it keeps the window open.
    void closing_over_an_outside_change_answered_no_keeps_the_window() {
        const QString doc = write("c.txt", "loaded");
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        type(w, "x");
        // 14 bytes against the 6 loaded, so the size alone gives the change away and no time needs
        // to be set.
        write("c.txt", "theirs, longer");
        // Yes goes to the save question and No to the overwrite question that the save then
        // raises. The refused save has to count as a failed one, or the window would close and
        // lose the edit.
        prompts.answers = {Answer::Yes, Answer::No};
        QVERIFY(!w.may_close());
        QCOMPARE(prompts.count("question"), 2);
        QCOMPARE(prompts.shown[1].text, kChangedOutside);
        QCOMPARE(read(doc), QByteArray("theirs, longer"));
        QVERIFY(w.is_modified());
    }

    void save_as_onto_another_file_does_not_ask_about_outside_changes() {
        const QString doc = write("d.txt", "loaded");
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        write("d.txt", "changed elsewhere");
        prompts.paths = {path("elsewhere.txt")};
        // Save As writes the text in the editor, not a copy of the file, so elsewhere.txt gets
        // "loaded" although d.txt has changed by now.
        w.save_as();
        QCOMPARE(read(path("elsewhere.txt")), QByteArray("loaded"));
        QCOMPARE(prompts.count("question"), 0);
        QCOMPARE(read(doc), QByteArray("changed elsewhere"));
        // The document is elsewhere.txt now: d.txt is another file, asked about only as one
        // that exists.
        prompts.shown.clear();
        prompts.paths = {doc};
        prompts.answers = {Answer::Yes};
        w.save_as();
        // The one question is about overwriting an existing file; that d.txt differs from what was
        // once loaded no longer matters.
        QCOMPARE(prompts.count("question"), 1);
        QCOMPARE(read(doc), QByteArray("loaded"));
        // Save As onto the document's own file that changed asks both questions.
        write("d.txt", "changed again");
        prompts.shown.clear();
        prompts.paths = {doc};
        prompts.answers = {Answer::Yes, Answer::No};
        w.save_as();
        QCOMPARE(prompts.count("question"), 2);
        // Entry 0 is the Save As dialog, entry 1 the question about the existing file, entry 2 the
        // one about the outside change.
        QCOMPARE(prompts.shown[2].text, kChangedOutside);
        QCOMPARE(read(doc), QByteArray("changed again"));
    }

    void save_as_over_an_existing_file_answered_no_asks_again() {
        const QString a = write("a.txt", "A"), taken = write("taken.txt", "keep me");
        FakePrompts prompts;
        MainWindow w(prompts, {a});
        // The first path is refused by the No, the second is taken when the dialog comes up again.
        // b.txt does not exist, so one answer is enough.
        prompts.paths = {taken, path("b.txt")};
        prompts.answers = {Answer::No};
        w.menu_item("n_save")->trigger();
        QCOMPARE(prompts.file_dialogs.size(), 2);
        QCOMPARE(prompts.file_dialogs[0].file_name, a);
        // The second dialog starts from the name just refused, not from the document's own path.
        QCOMPARE(prompts.file_dialogs[1].file_name, taken);
        QCOMPARE(prompts.count("question"), 1);
        QCOMPARE(prompts.shown[1].text, taken + QStringLiteral("已经存在，是否覆盖它？"));
        QCOMPARE(read(taken), QByteArray("keep me"));
        QCOMPARE(read(path("b.txt")), QByteArray("A"));
        QCOMPARE(w.current_path(), path("b.txt"));
        QCOMPARE(w.windowTitle(), QStringLiteral("b.txt-墨舟"));
    }

    void save_as_over_an_existing_file_answered_yes_replaces_it() {
        const QString a = write("a.txt", "new bytes"), taken = write("taken.txt", "old");
        FakePrompts prompts;
        MainWindow w(prompts, {a});
        prompts.paths = {taken};
        prompts.answers = {Answer::Yes};
        w.save_as();
        QCOMPARE(read(taken), QByteArray("new bytes"));
    }

    void rows_added_by_a_command_end_the_file_with_cr_lf() {
        FakePrompts prompts;
        MainWindow w(prompts, {});
        type(w, "typed");
        // One path for each of the two saves below, taken in order.
        prompts.paths = {path("typed.txt"), path("rows.txt")};
        w.save_as();
        QCOMPARE(read(path("typed.txt")), QByteArray("typed"));
        w.restore_before_reshape();  // editor <-> empty backup
        w.restore_before_reshape();  // back, row by row
        w.save_as();
        // The text is the same, but having been put back as rows it now ends its last row with CR
        // LF: 5 bytes become 7.
        QCOMPARE(read(path("rows.txt")), QByteArray("typed\r\n"));
    }

    void closing_with_unsaved_changes() {
        struct Case {
            Answer answer;
            bool titled, closes;
            QByteArray file_after;
        } cases[] = {
            {Answer::Yes, true, true, "more old"},
            {Answer::Yes, false, true, "more "},  // runs Save As for an untitled document
            {Answer::No, true, true, "old"},
            {Answer::Cancel, true, false, "old"},
        };
        for (const auto& c : cases) {
            const QString doc = write("c.txt", "old");
            FakePrompts prompts;
            MainWindow w(prompts, c.titled ? QStringList{doc} : QStringList{});
            w.show();
            type(w, "more ");
            prompts.answers = {c.answer};
            // The untitled document is saved onto doc, which exists, so a second Yes is needed for
            // the overwrite question. The nullopt behind the path would cancel any further dialog.
            // The comma keeps both statements under the if.
            if (!c.titled) prompts.paths = {doc, std::nullopt}, prompts.answers.push_back(Answer::Yes);
            QCOMPARE(w.close(), c.closes);
            // In the untitled case the file ends as "more " without "old", since that window never
            // loaded it.
            QCOMPARE(read(doc), c.file_after);
            w.set_modified(false);
        }
    }

    void failed_open_changes_nothing() {
        const QString doc = write("d.txt", "mine");
        // The length is given because a plain literal would end at the zero byte and leave just
        // "ab".
        const QString zero = write("zero.txt", QByteArray("ab\0c", 4));
        for (const QString& bad : {path("missing.txt"), zero}) {
            FakePrompts prompts;
            MainWindow w(prompts, {doc});
            type(w, "edited ");
            // Answers the save prompt, so that Open gets as far as reading the bad file; the edit
            // must survive even though the user agreed to drop it.
            prompts.answers = {Answer::No};
            prompts.paths = {bad};
            w.menu_item("n_open")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QVERIFY(prompts.shown.last().text.contains(bad));
            QCOMPARE(w.editor().text(), Bytes("edited mine"));
            QCOMPARE(w.current_path(), doc);
            QCOMPARE(w.windowTitle(), QStringLiteral("d.txt-墨舟"));
            QVERIFY(!w.is_untitled());
        }
    }

    void failed_save_keeps_the_document_changed_and_the_old_file_whole() {
        const QString ro = write("ro.txt", "read only");
        ::chmod(QFile::encodeName(ro).constData(), 0444);
        {
            FakePrompts prompts;
            MainWindow w(prompts, {ro});
            type(w, "x");
            w.menu_item("n_quitsave")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QVERIFY(prompts.shown.last().text.contains(ro));
            QVERIFY(w.is_modified());
            QCOMPARE(read(ro), QByteArray("read only"));
            w.set_modified(false);
        }
        // Save As into a folder nobody may write (root may write anywhere else), and onto
        // a full disk: path, caption and flags stay.
        QDir(m_dir.path()).mkdir("locked");
        ::chmod(QFile::encodeName(path("locked")).constData(), 0555);
        // Even root cannot create a file in /proc, whereas a folder's mode bits do not stop root.
        const QString unwritable = ::geteuid() == 0 ? "/proc/kelpo.txt" : path("locked/x.txt");
        // /dev/full can be opened, but every write to it fails for lack of space, so this reaches
        // a failure later than the unwritable folder does.
        for (const QString& target : {unwritable, QStringLiteral("/dev/full")}) {
            const QString doc = write("s.txt", "saved");
            FakePrompts prompts;
            MainWindow w(prompts, {doc});
            type(w, "y");
            prompts.paths = {target};
            prompts.answers = {Answer::Yes};  // /dev/full exists: overwrite it
            w.menu_item("n_save")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QVERIFY(w.is_modified());
            // The document must not take on the new name before the write has succeeded, or the
            // next Save would go to the wrong file.
            QCOMPARE(w.current_path(), doc);
            QCOMPARE(w.windowTitle(), QStringLiteral("s.txt-墨舟"));
            w.set_modified(false);
        }
        // A failed save inside the prompt stops New too.
        FakePrompts prompts;
        MainWindow w(prompts, {ro});
        type(w, "z");
        // Yes leads to a save onto the read-only file, which fails; New must then stop, or the
        // text would be gone both from the editor and from the disk.
        prompts.answers = {Answer::Yes};
        w.menu_item("n_new")->trigger();
        QCOMPARE(w.editor().text(), Bytes("zread only"));
        QVERIFY(w.is_modified());
        w.set_modified(false);
        ::chmod(QFile::encodeName(path("locked")).constData(), 0755);
    }

    void print_goes_on_over_as_many_pages_as_the_rows_need() {
        struct Case {
            Bytes text;
            int pages;
        } cases[] = {{"", 1}, {"one row", 1}, {Bytes(), 3}};
        // Fills the third case, which is empty in the table: 150 short rows are expected to need
        // three pages. An empty document still prints one.
        for (int r = 0; r < 150; ++r) cases[2].text += "row\r\n";
        for (const auto& c : cases) {
            kelpo::AppSettings settings;
            settings.print_to_pdf = path("out.pdf");
            // Removes the previous round's file, so that a print that writes nothing cannot pass
            // on old pages.
            QFile::remove(settings.print_to_pdf);
            FakePrompts prompts;
            MainWindow w(prompts, {}, settings);
            w.editor().load_text(c.text);
            w.menu_item("n_print")->trigger();
            QVERIFY(prompts.shown.isEmpty());
            const QByteArray pdf = read(settings.print_to_pdf);
            QVERIFY(pdf.startsWith("%PDF"));
            // "/Type /Page" also matches the start of "/Type /Pages", the node that groups the
            // pages, so those are subtracted: three pages under one such node give 4 - 1 = 3.
            QCOMPARE(int(pdf.count("/Type /Page")) - int(pdf.count("/Type /Pages")), c.pages);
        }
    }

    void print_without_a_printer_shows_the_error() {
        // With a default printer the job could really be printed and no error would come, so the
        // test runs only where there is none.
        if (!QPrinterInfo::defaultPrinter().isNull()) QSKIP("this machine has a default printer");
        FakePrompts prompts;
        MainWindow w(prompts, {});
        w.menu_item("n_print")->trigger();
        QCOMPARE(prompts.count("error"), 1);
    }
};

// Supplies main, with the application object that widgets need, and runs the private slots as
// tests. The moc file below has to be included because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(FileTest)
#include "file_test.moc"
