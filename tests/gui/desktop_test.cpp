// The desktop around the window: Qt's own texts in Chinese, Readme.txt found where the
// program is installed or built, files dropped on the window.

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QUrl>

#include "temp_folder.h"
#include "app/app_setup.h"
#include "app/gbk_codec.h"
#include "app/readme_path.h"
#include "window_fixture.h"

using kelpo::Answer;
using kelpo::Bytes;

// QObject stands first among the bases because moc requires it. The slots run on one object:
// init() and cleanup() give each its own window, and m_prompts records what the window would have
// asked or shown, so a slot can check that nothing was.
class DesktopTest : public QObject, WindowFixture, protected TempFolder {
    Q_OBJECT

    // Drags data over the middle of the editor and drops it there, as the window system
    // would; answers whether the drag was taken.
    bool drag_and_drop(const QMimeData& data) {
        // The enter event has to come first: Qt passes the move and the drop on to the widget that
        // accepted it. A refused move ends the drag without a drop, as on a real desktop. The
        // events only borrow data, so the caller keeps owning it.
        QWidget* target = memo()->viewport();
        const QPointF at = QRectF(target->rect()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (!move.isAccepted()) return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Lets work that the drop put in the event queue run before the caller looks at the text,
        // the path or the prompts.
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // Every character of the line from byte offset from starts 8 pixels a byte after the
    // line's start, in the font and in the editor's own drawing.
    void check_cells(const Bytes& line, std::size_t from) {
        // Holds only for characters of one or two bytes, since everything from U+0080 up is
        // counted as two. For 床前 followed by a space the expected starts are 0, 16 and 32.
        const QString text = kelpo::GbkCodec::instance().decode(line);
        const QList<qreal> xs = character_starts(text);
        // Measuring from the line's own first character takes the margin and any scrolling out of
        // the comparison.
        const int left = window().editor().point_of(from).x();
        int bytes = 0;
        for (int i = 0; i < text.size(); ++i) {
            QCOMPARE(xs[i], qreal(8 * bytes));
            QCOMPARE(window().editor().point_of(from + bytes).x() - left, 8 * bytes);
            bytes += text[i].unicode() < 0x80 ? 1 : 2;
        }
        // xs has one entry more than the text has characters; the last is the row's right end,
        // which checks the width of the final character.
        QCOMPARE(xs.last(), qreal(8 * bytes));
    }

    // Where each character of a row starts, laid out in the editor's font.
    QList<qreal> character_starts(const QString& row) {
        // No line width is set, so endLayout() lays the whole row out as a single line and the
        // positions run on without a wrap. The loop includes row.size() to get the end of the last
        // character.
        QTextLayout layout(row, memo()->font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QList<qreal> xs;
        for (int i = 0; i <= row.size(); ++i) xs << line.cursorToX(i);
        return xs;
    }

    // The caller owns the result; the tests put it in a unique_ptr that outlives the drop.
    static QMimeData* files(const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

private slots:
    // Runs once, before the first init(), so the application-wide set-up is in place when the
    // first window opens.
    void initTestCase() {
        // Where Qt would keep a settings file: read when the first settings object is made.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        kelpo::set_up_application(*qApp);
    }
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    void qt_dialogs_and_menus_speak_chinese() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kelpo"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        const struct {
            QMessageBox::StandardButton button;
            const char* text;
        } buttons[] = {{QMessageBox::Yes, "是(&Y)"},
                       {QMessageBox::No, "否(&N)"},
                       {QMessageBox::Cancel, "取消"},
                       {QMessageBox::Ok, "确定"}};
        // The box is never shown; its buttons have their texts as soon as it is built.
        for (const auto& b : buttons) QCOMPARE(box.button(b.button)->text(), QString::fromUtf8(b.text));

        QLineEdit line;  // Qt's own right-click menu, whichever editor the window has
        // Qt hands the menu over to the caller, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
        QStringList captions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) captions << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(captions.contains(QStringLiteral("复制(&C)")), qPrintable(captions.join('|')));
        QVERIFY2(captions.contains(QStringLiteral("全选")), qPrintable(captions.join('|')));
    }

    void text_keeps_its_cells_in_the_song_face() {
        // A GBK character of two bytes is one cell, an ASCII byte half of one, in the
        // editor's designed 16 pixels: a character starts at 8 pixels a byte before it.
        QCOMPARE(memo()->font().pixelSize(), 16);
        // These are GBK bytes as load_text() takes them; the notes beside them show the
        // characters. Each row is loaded as the whole document, so its line starts at offset 0.
        const char* rows[] = {
            "\xB4\xB2\xC7\xB0  \xC3\xF7\xD4\xC2  \xB9\xE2",  // 床前  明月  光
            "  ab  l1I0O|  ",
            "\xA1\xB0\xD2\xFD\xA1\xB1\xA1\xAA\xA1\xAD\xA1\xA4",                 // “引”—…·
            "p\xA8\xABny\xA8\xABn \xA6\xC1\xA6\xC2 \xA7\xA1\xA7\xA2 \xA1\xE3",  // pīnyīn αβ АБ °
        };
        for (const char* row : rows) {
            window().editor().load_text(row);
            check_cells(row, 0);
        }
    }

    void song_face_is_noto_serif_with_its_own_half_width_ascii() {
        QTextLayout layout(QStringLiteral("中文 ab"), memo()->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList faces;
        for (const QGlyphRun& run : layout.glyphRuns()) faces << run.rawFont().familyName();
        // A face may come back in several glyph runs, and their order does not matter here, so the
        // names are made unique and sorted before comparing.
        faces.removeDuplicates();
        faces.sort();
        QCOMPARE(faces, (QStringList{"Kelpo Cells", "Noto Serif CJK SC"}));
    }

    void transposed_text_stands_in_columns() {
        // Lines of different lengths: the short one is padded with two spaces a cell.
        window().editor().load_text("\xD2\xBB\xB6\xFE\xC8\xFD\r\n\xCB\xC4\r\n\xCE\xE5\xC1\xF9");
        // The three lines hold 3, 1 and 2 characters, so turning them leaves cells that have no
        // character.
        window().turn_to_vertical();
        const Bytes text = window().editor().text();
        // Makes sure there is padding at all; without it the column check below would pass and
        // prove nothing about the blanks.
        QVERIFY2(text.find("  ") != Bytes::npos, text.c_str());
        const kelpo::ByteLines lines = window().editor().lines();
        // point_of() wants offsets in the whole document, so each line is passed along with the
        // offset where it starts.
        for (kelpo::RowIndex i = 0; i < lines.rows(); ++i)
            check_cells(Bytes(lines.row(i)), window().editor().row_start(i));
    }

    void qt_dialogs_leave_no_settings_file() {
        const QString file = write("chosen/a.txt", "a");
        {
            QFileDialog dialog(&window(), QStringLiteral("打开"), QFileInfo(file).path());
            // Asks for Qt's own dialog, so that the test does not depend on the desktop it runs
            // on.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.selectFile(file);
            dialog.close();
        }  // the dialog writes its state as it goes
        // Looks in the folder that initTestCase() put into XDG_CONFIG_HOME. Without that variable
        // the file would land elsewhere and this check would pass regardless.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("config/QtProject.conf")));
    }

    void qt_dialogs_use_chinese_sizes_and_types() {
        // A default-made QLocale is the application's default locale, so this sees what the set-up
        // chose.
        QCOMPARE(QLocale().formattedDataSize(6), QStringLiteral("6 字节"));
    }

    void readme_is_found_beside_the_program_then_in_the_data_folder_then_here() {
        // program/bin is the program's folder, program/share/kelpo its data folder.
        const QString bin = m_dir.filePath("program/bin");
        const QString data = m_dir.filePath("program/share/kelpo");
        const QString here = m_dir.filePath("here");
        for (const QString& d : {bin, data, here}) QDir().mkpath(d);
        const QStringList candidates = kelpo::readme_candidates(bin, here);
        // The order is the order of preference, and the three flags of each case below follow it
        // by index. The paths are compared as plain strings, so the data folder must come without
        // a ".." in it.
        QCOMPARE(candidates, (QStringList{bin + "/Readme.txt", data + "/Readme.txt", here + "/Readme.txt"}));

        const struct {
            bool beside, in_data, in_current;
            // With no file in any of the places the answer is the bare name.
            QString found;
        } cases[] = {
            {true, true, true, bin + "/Readme.txt"},    {false, true, true, data + "/Readme.txt"},
            {false, false, true, here + "/Readme.txt"}, {true, false, true, bin + "/Readme.txt"},
            {false, true, false, data + "/Readme.txt"}, {false, false, false, "Readme.txt"},
        };
        for (const auto& c : cases) {
            const bool present[] = {c.beside, c.in_data, c.in_current};
            for (int i = 0; i < 3; ++i) {
                // Clears what the case before left behind; removing a file that is not there just
                // returns false.
                QFile::remove(candidates[i]);
                if (present[i]) write(QDir(m_dir.path()).relativeFilePath(candidates[i]), "notes");
            }
            QCOMPARE(kelpo::find_readme(bin, here), c.found);
        }
        // A folder of that name is no file.
        QDir().mkpath(bin + "/Readme.txt");
        // The last case left no file in any place, so a folder could take the name beside the
        // program, and this file is the only real one.
        write("here/Readme.txt", "notes");
        QCOMPARE(kelpo::find_readme(bin, here), here + "/Readme.txt");
    }

    void help_command_hands_the_found_readme_to_the_desktop() {
        const QString readme = write("cwd/Readme.txt", "notes");
        const QString old = QDir::currentPath();
        QDir::setCurrent(m_dir.filePath("cwd"));
        window().menu_item("n_update")->trigger();
        // Goes back before the checks, since a failing QCOMPARE leaves the function at once. It
        // also means that a relative path handed to the desktop would no longer lead to this file.
        QDir::setCurrent(old);
        QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("shell"));
        QCOMPARE(QFileInfo(m_prompts.shown.last().text).canonicalFilePath(),
                 QFileInfo(readme).canonicalFilePath());
    }

    void dropped_file_opens_like_open() {
        const QString path = write("dropped.txt", "first\nsecond \xD6\xD0");
        std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(path)}));
        QVERIFY(drag_and_drop(*data));
        // The file's single LF arrives as CR LF, and the checks below show that this does not
        // count as a change.
        QCOMPARE(window().editor().text(), Bytes("first\r\nsecond \xD6\xD0"));
        QCOMPARE(window().current_path(), path);
        QCOMPARE(window().windowTitle(), QStringLiteral("dropped.txt-墨舟"));
        QVERIFY(!window().is_untitled());
        QVERIFY(!window().is_modified());
        QVERIFY(m_prompts.shown.isEmpty());  // nothing to save, nothing asked
    }

    void dropped_file_asks_to_save_a_changed_document_first() {
        const QString dropped = write("next.txt", "next");
        const QString current = write("current.txt", "old");
        const struct {
            Answer answer;
            bool opened;
            QByteArray current_after;
        } cases[] = {
            {Answer::Cancel, false, "old"},
            {Answer::No, true, "old"},
            {Answer::Yes, true, "old edited"},
        };
        for (const auto& c : cases) {
            // The Yes case overwrites this file, so each case starts from the same content.
            write("current.txt", "old");
            close_window();
            // Reset after the old window is closed, which wipes whatever closing a changed
            // document recorded; the count of one question below depends on it.
            m_prompts = FakePrompts{};
            m_window = std::make_unique<kelpo::MainWindow>(m_prompts, QStringList{current});
            m_window->show();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
            window().editor().replace_text("old edited");
            QVERIFY(window().is_modified());
            m_prompts.answers = {c.answer};
            std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(dropped)}));
            QVERIFY(drag_and_drop(*data));
            QCOMPARE(m_prompts.count("question"), 1);
            QCOMPARE(m_prompts.shown[0].text,
                     QStringLiteral("文件已经改变，是否保存“") + current + QStringLiteral("”?"));
            // Only Cancel keeps the old document open. No and Yes both go on to the dropped file,
            // and the file on disk tells those two apart.
            QCOMPARE(window().current_path(), c.opened ? dropped : current);
            QCOMPARE(window().editor().text(), c.opened ? Bytes("next") : Bytes("old edited"));
            QFile f(current);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), c.current_after);
        }
    }

    void first_local_file_of_several_is_opened() {
        const QString a = write("a.txt", "a");
        const QString b = write("b.txt", "b");
        // The web address is passed over although it comes first, and b.txt is ignored once a.txt
        // is taken.
        std::unique_ptr<QMimeData> data(files({QUrl(QStringLiteral("https://example.net/c.txt")),
                                               QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        QVERIFY(drag_and_drop(*data));
        QCOMPARE(window().current_path(), a);
    }

    void drags_that_are_no_local_file_stay_the_editors() {
        const struct {
            QList<QUrl> urls;
            QString text;
            QByteArray inserted;
        } cases[] = {
            {{QUrl(QStringLiteral("https://example.net/a.txt"))}, {}, "https://example.net/a.txt"},
            {{}, QStringLiteral("中"), "\xD6\xD0"},
        };
        for (const auto& c : cases) {
            window().editor().replace_text("kept");
            window().set_modified(false);
            QMimeData data;
            if (!c.urls.isEmpty()) data.setUrls(c.urls);
            if (!c.text.isEmpty()) data.setText(c.text);
            QVERIFY(drag_and_drop(data));
            // Searches instead of comparing the whole text, because where the drop lands between
            // the letters of "kept" depends on the layout.
            QVERIFY2(window().editor().text().find(c.inserted.toStdString()) != Bytes::npos,
                     window().editor().text().c_str());
            QCOMPARE(window().current_path(), QStringLiteral("新文件.txt"));
            QVERIFY(m_prompts.shown.isEmpty());
        }
    }

    void unreadable_dropped_file_shows_the_error_and_keeps_the_document() {
        // The length is given because the text would otherwise end at the zero byte, which sits at
        // offset 2, the number the message must name.
        const QString zero = write("zero.txt", QByteArray("ab\0cd", 5));
        window().editor().replace_text("kept");
        // With nothing to save, no question comes before the file is read. The drop itself still
        // counts as taken; the failure shows only as an error prompt.
        window().set_modified(false);
        std::unique_ptr<QMimeData> data(files({QUrl::fromLocalFile(zero)}));
        QVERIFY(drag_and_drop(*data));
        QCOMPARE(m_prompts.count("error"), 1);
        QVERIFY(m_prompts.shown.last().text.contains(QStringLiteral("偏移 2 处有一个零字节")));
        QCOMPARE(window().editor().text(), Bytes("kept"));
        QCOMPARE(window().current_path(), QStringLiteral("新文件.txt"));

        // A dropped folder is no text file either.
        std::unique_ptr<QMimeData> folder(files({QUrl::fromLocalFile(m_dir.path())}));
        QVERIFY(drag_and_drop(*folder));
        // The count includes the error from the file above, so the folder adds exactly one.
        QCOMPARE(m_prompts.count("error"), 2);
        QCOMPARE(window().editor().text(), Bytes("kept"));
    }
};

// Creates the QApplication before the test object, so qApp is valid in initTestCase().
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
