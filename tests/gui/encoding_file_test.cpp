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

    static QByteArray fixture(const char* name) {
        return read(QStringLiteral(KELPO_CLI_FIXTURES "/") + name);
    }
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
            {"poem_utf16le.txt", "UTF-16 LE"},
            {"poem_utf16be.txt", "UTF-16 BE"},
            {"utf16.txt", "UTF-16 LE"},
            {"poem_big5.txt", "GBK"},  // Big5 is only opened as Big5 when asked for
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
        const QString poem =
            QString::fromUtf8(fixture("poem_utf8.txt")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FakePrompts prompts;
        MainWindow utf8(prompts, {write("u.txt", fixture("poem_utf8.txt"))});
        MainWindow gb(prompts, {write("g.txt", fixture("poem_utf8.gb18030"))});
        const auto& shown = kelpo::DisplayCodec::instance();
        QCOMPARE(shown.to_unicode(utf8.editor().text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 poem);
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
        w.editor().replace_selection("\x94\x39\xFC\x36"
                                     "\xD6\xD0");  // 😀中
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
        QCOMPARE(prompts.file_dialogs.last().choices, QStringList({"GBK", "UTF-8", "UTF-16", "Big5"}));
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

    // A file that is not in the encoding chosen in the Open dialog is refused with a box
    // that names the encoding and the line; the open document stays.
    void a_file_not_in_the_chosen_encoding_is_refused_naming_the_line() {
        struct Case {
            const char* fixture;
            int choice;
            const char* said;
        } cases[] = {
            {"utf16_odd.txt", 3, "UTF-16"},     {"utf16_lone_surrogate.txt", 3, "第 3 行"},
            {"big5_invalid.txt", 4, "第 3 行"}, {"utf16.txt", 2, "UTF-16"},  // UTF-8 chosen for a UTF-16 file
            {"invalid_utf8.txt", 2, "UTF-8"},
        };
        for (const Case& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {write("u.txt", fixture("poem_utf8.txt"))});
            const Bytes before = w.editor().text();
            prompts.paths.push_back(write("bad.txt", fixture(c.fixture)));
            prompts.choices.push_back(c.choice);
            w.menu_item("n_open")->trigger();
            QCOMPARE(prompts.count("error"), 1);
            QVERIFY2(prompts.shown.last().text.contains(QString::fromUtf8(c.said)),
                     qPrintable(prompts.shown.last().text));
            QCOMPARE(w.editor().text(), before);
            QCOMPARE(note(w), QStringLiteral("UTF-8"));
            QCOMPARE(w.current_path(), path("u.txt"));
        }
    }

    // The Open dialog's 编码 box overrides detection; the document saves back in it.
    void the_open_dialogs_encoding_overrides_detection() {
        struct Case {
            const char* fixture;
            int choice;
            const char* encoding;
            const char* document;
        } cases[] = {
            {"poem_big5.txt", 4, "Big5", "poem_big5.gb18030"},
            {"poem_utf8.txt", 1, "GBK", "poem_utf8.txt"},
            {"poem_utf16be.txt", 3, "UTF-16 BE", "poem_utf8.gb18030"},
            {"poem_utf16le.txt", 0, "UTF-16 LE", "poem_utf8.gb18030"},
            {"poem_utf8.gb18030", 2, "GBK", nullptr},  // no UTF-8: refused, the new document stays
        };
        for (const Case& c : cases) {
            FakePrompts prompts;
            MainWindow w(prompts, {});
            const QString doc = write("doc.txt", fixture(c.fixture));
            prompts.paths.push_back(doc);
            prompts.choices.push_back(c.choice);
            w.menu_item("n_open")->trigger();
            QCOMPARE(prompts.file_dialogs.last().choices,
                     QStringList({"自动", "GBK", "UTF-8", "UTF-16", "Big5"}));
            QCOMPARE(prompts.file_dialogs.last().choice, 0);
            QCOMPARE(note(w), QString::fromLatin1(c.encoding));
            if (!c.document) {
                QCOMPARE(prompts.count("error"), 1);
                continue;
            }
            QCOMPARE(QByteArray::fromStdString(w.editor().text()), fixture(c.document));
            w.menu_item("n_quitsave")->trigger();
            QCOMPARE(read(doc), fixture(c.fixture));
        }
    }

    // Save As writes UTF-16 and Big5 as the golden files have them.
    void save_as_utf16_and_big5() {
        FakePrompts prompts;
        MainWindow w(prompts, {write("g.txt", fixture("poem_utf8.gb18030"))});
        prompts.paths.push_back(path("w.txt"));
        prompts.choices.push_back(2);
        w.menu_item("n_save")->trigger();
        QCOMPARE(read(path("w.txt")), fixture("poem_utf16le.txt"));
        QCOMPARE(note(w), QStringLiteral("UTF-16 LE"));
        MainWindow b(prompts, {write("b.txt", fixture("poem_big5.gb18030"))});
        prompts.paths.push_back(path("b5.txt"));
        prompts.choices.push_back(3);
        b.menu_item("n_save")->trigger();
        QCOMPARE(read(path("b5.txt")), fixture("poem_big5.txt"));
        QCOMPARE(note(b), QStringLiteral("Big5"));
        QCOMPARE(prompts.count("error"), 0);
    }

    // A character Big5 lacks is refused at the save with a box naming its line; the file and
    // the changed flag stay.
    void a_character_big5_lacks_is_not_saved() {
        const QString doc = write("b.txt", fixture("poem_big5.txt"));
        FakePrompts prompts;
        MainWindow w(prompts, {});
        prompts.paths.push_back(doc);
        prompts.choices.push_back(4);
        w.menu_item("n_open")->trigger();
        QCOMPARE(note(w), QStringLiteral("Big5"));
        const Bytes text = w.editor().text();
        w.editor().set_caret(text.find("\r\n") + 2);
        w.editor().replace_selection("\xBC\xF2");  // 简, which Big5 lacks
        w.menu_item("n_quitsave")->trigger();
        QCOMPARE(prompts.count("error"), 1);
        QVERIFY2(prompts.shown.last().text.contains(QStringLiteral("第 2 行")),
                 qPrintable(prompts.shown.last().text));
        QVERIFY(prompts.shown.last().text.contains(QStringLiteral("简")));
        QCOMPARE(read(doc), fixture("poem_big5.txt"));
        QVERIFY(w.is_modified());
        QCOMPARE(note(w), QStringLiteral("Big5"));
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
