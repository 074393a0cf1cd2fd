// Files in GBK, GB18030, UTF-8 with and without a mark, invalid UTF-8 and UTF-16, opened,
// edited and saved in the window, compared byte for byte.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "editor/display_codec.h"
#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "fake_prompts.h"
#include "temp_folder.h"
#include "password_answers.h"

using kelpo::Answer;
using kelpo::Bytes;
using kelpo::MainWindow;

class EncodingFileTest : public QObject, protected TempFolder {
    Q_OBJECT

    static QByteArray fixture(const char* name) { return read(QStringLiteral(KELPO_CLI_FIXTURES "/") + name); }
    static QString note(MainWindow& w) { return w.status_bar()->note(); }

private slots:
    void init() { clear(); }

    // Opened and saved unedited, every kind of file comes back byte for byte, and the status
    // bar names the encoding after the path.
    void unedited_files_save_unchanged() {
        struct Case {
            const char* fixture;
            const char* encoding;
        } cases[] = {
            {"poem_utf8.txt", "UTF-8"},
            {"mark_utf8.txt", "UTF-8 BOM"},
            {"invalid_utf8.txt", "GBK"},
            {"poem_utf8.gb18030", "GBK"},
        };
        for (const auto& c : cases) {
            const QString doc = write("doc.txt", fixture(c.fixture));
            FakePrompts prompts;
            MainWindow w(prompts, {doc});
            QCOMPARE(note(w), QString::fromLatin1(c.encoding));
            QVERIFY(!w.is_modified());
            w.menu_item("n_quitsave")->trigger();
            QCOMPARE(read(doc), fixture(c.fixture));
            QVERIFY(prompts.shown.isEmpty());
        }
    }

    // UTF-8 and GB18030 both show their characters, the emoji and 𠮷 included, and hold the
    // same GB18030 bytes.
    void utf8_and_gb18030_show_the_same_text() {
        const QString poem = QString::fromUtf8(fixture("poem_utf8.txt")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FakePrompts prompts;
        MainWindow utf8(prompts, {write("u.txt", fixture("poem_utf8.txt"))});
        MainWindow gb(prompts, {write("g.txt", fixture("poem_utf8.gb18030"))});
        const auto& shown = kelpo::DisplayCodec::instance();
        QCOMPARE(shown.to_unicode(utf8.editor().text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), poem);
        QCOMPARE(utf8.editor().text(), gb.editor().text());
        QCOMPARE(QByteArray::fromStdString(utf8.editor().text()), fixture("poem_utf8.gb18030"));
    }

    // Transposed in the window and saved, the poem is the golden UTF-8 file; turned back and
    // saved, it is the poem again.
    void transposed_poem_saves_as_utf8() {
        const QString doc = write("poem.txt", fixture("poem_utf8.txt"));
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        w.menu_item("n_h2v_txt")->trigger();
        w.menu_item("n_quitsave")->trigger();
        QCOMPARE(read(doc), fixture("poem_utf8.h2v"));
        MainWindow again(prompts, {doc});
        QCOMPARE(note(again), QStringLiteral("UTF-8"));
        again.menu_item("n_v2h_txt")->trigger();
        again.menu_item("n_quitsave")->trigger();
        QCOMPARE(read(doc), fixture("poem_utf8.txt"));
        QCOMPARE(prompts.count("error"), 0);
    }

    // Scrambled by columns, saved as UTF-8, opened again and unscrambled: the poem.
    void scrambled_utf8_survives_save_and_reopen() {
        const QString doc = write("poem.txt", fixture("poem_utf8.txt"));
        FakePrompts prompts;
        {
            MainWindow w(prompts, {doc});
            password_answers::run_with_dialog(w, "N_break_list",
                                              [](auto& d) { password_answers::type_password(d, "4711"); });
            QVERIFY(w.is_modified());
            w.menu_item("n_quitsave")->trigger();
        }
        QVERIFY(read(doc) != fixture("poem_utf8.txt"));
        MainWindow w(prompts, {doc});
        QCOMPARE(note(w), QStringLiteral("UTF-8"));
        password_answers::run_with_dialog(w, "N_unbreak_list",
                                          [](auto& d) { password_answers::type_password(d, "4711"); });
        w.menu_item("n_quitsave")->trigger();
        QCOMPARE(read(doc), fixture("poem_utf8.txt"));
    }

    // Typed text in a UTF-8 document is UTF-8 in the file, a character GBK lacks included.
    void edited_utf8_saves_as_utf8() {
        const QString doc = write("m.txt", fixture("mark_utf8.txt"));
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        w.editor().set_caret(0);
        w.editor().replace_selection("\x94\x39\xFC\x36" "\xD6\xD0");  // 😀中
        w.menu_item("n_quitsave")->trigger();
        QCOMPARE(read(doc), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("😀中").toUtf8() +
                                fixture("mark_utf8.txt").mid(3));
    }

    // Save As is preset with the document's encoding and writes the one chosen; the status
    // bar and the next Save follow it.
    void save_as_chooses_the_encoding() {
        const Bytes gbk = "\xC4\xAB\xD6\xDB\r\n";  // 墨舟 in GBK
        const QString doc = write("g.txt", QByteArray::fromStdString(gbk));
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        QCOMPARE(note(w), QStringLiteral("GBK"));
        prompts.paths.push_back(path("u.txt"));
        prompts.choices.push_back(1);
        w.menu_item("n_save")->trigger();
        QCOMPARE(prompts.file_dialogs.last().choices, QStringList({"GBK", "UTF-8"}));
        QCOMPARE(prompts.file_dialogs.last().choice, 0);
        QCOMPARE(read(path("u.txt")), QString::fromUtf8("墨舟\r\n").toUtf8());
        QCOMPARE(note(w), QStringLiteral("UTF-8"));
        // Back to GBK under a third name; the preset is now UTF-8.
        prompts.paths.push_back(path("g2.txt"));
        prompts.choices.push_back(0);
        w.menu_item("n_save")->trigger();
        QCOMPARE(prompts.file_dialogs.last().choice, 1);
        QCOMPARE(read(path("g2.txt")), QByteArray::fromStdString(gbk));
        QCOMPARE(note(w), QStringLiteral("GBK"));
        // A file with a mark keeps it when UTF-8 is chosen again.
        MainWindow marked(prompts, {write("m.txt", fixture("mark_utf8.txt"))});
        prompts.paths.push_back(path("m2.txt"));
        marked.menu_item("n_save")->trigger();  // the preset, UTF-8
        QCOMPARE(read(path("m2.txt")), fixture("mark_utf8.txt"));
        QCOMPARE(note(marked), QStringLiteral("UTF-8 BOM"));
    }

    void new_documents_are_gbk() {
        FakePrompts prompts;
        MainWindow w(prompts, {write("u.txt", fixture("poem_utf8.txt"))});
        QCOMPARE(note(w), QStringLiteral("UTF-8"));
        w.menu_item("n_new")->trigger();
        QCOMPARE(note(w), QStringLiteral("GBK"));
        MainWindow fresh(prompts, {});
        QCOMPARE(note(fresh), QStringLiteral("GBK"));
    }

    // A UTF-16 file is refused with a box that names it; the open document stays.
    void utf16_is_refused_by_name() {
        FakePrompts prompts;
        MainWindow w(prompts, {write("u.txt", fixture("poem_utf8.txt"))});
        const Bytes before = w.editor().text();
        prompts.paths.push_back(write("wide.txt", fixture("utf16.txt")));
        w.menu_item("n_open")->trigger();
        QCOMPARE(prompts.count("error"), 1);
        QVERIFY(prompts.shown.last().text.contains(QStringLiteral("UTF-16")));
        QCOMPARE(w.editor().text(), before);
        QCOMPARE(note(w), QStringLiteral("UTF-8"));
        QCOMPARE(w.current_path(), path("u.txt"));
    }

    // A text UTF-8 cannot hold (the form of U+F780 beside a byte that is no character) is
    // not saved as UTF-8: the error box says so, the file and the changed flag stay.
    void a_text_utf8_cannot_hold_is_not_saved() {
        const QString doc = write("u.txt", fixture("poem_utf8.txt"));
        FakePrompts prompts;
        MainWindow w(prompts, {doc});
        w.editor().set_caret(0);
        w.editor().replace_selection("\x83\x39\xD8\x37\x80");  // U+F780's own form, then 0x80
        w.menu_item("n_quitsave")->trigger();
        QCOMPARE(prompts.count("error"), 1);
        QVERIFY(prompts.shown.last().text.contains(QStringLiteral("GBK")));
        QCOMPARE(read(doc), fixture("poem_utf8.txt"));
        QVERIFY(w.is_modified());
    }
};

QTEST_MAIN(EncodingFileTest)
#include "encoding_file_test.moc"
