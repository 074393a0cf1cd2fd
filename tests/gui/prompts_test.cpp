// The real boxes and file dialogs, answered the way a person would, and windows placed by
// their outer frame.

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "temp_folder.h"
#include "app/prompts.h"
#include "app/text_box.h"
#include "app/vela_pad.h"
#include "app/window_frame.h"
#include "editor/editor_adapter.h"

using kelpo::MainWindow;
using kelpo::QtPrompts;

namespace {

// Plays the user at each modal window that comes up, one step per window, in order. A
// window with no step left is closed unanswered and counted, so a test never hangs.
class ModalUser : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalUser(std::deque<Step> steps) : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalUser::look);
        m_timer.start(5);
    }
    int unexpected = 0;
    bool all_taken() const { return m_steps.empty(); }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last) return;
        m_last = modal;
        if (m_steps.empty()) {
            ++unexpected;
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            return;
        }
        // Run after this timer call returns, so that the timer also sees a window that the
        // step itself brings up.
        QTimer::singleShot(0, modal, [step = std::move(m_steps.front()), modal] { step(modal); });
        m_steps.pop_front();
    }

    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

// Runs from the folder given, then returns to the one before.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& path) : m_before(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

QLineEdit* name_edit(QWidget* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }

}  // namespace

class PromptsTest : public QObject, protected TempFolder {
    Q_OBJECT

private slots:
    // Where a window's client goes so that its frame starts at a given point, before and
    // after the platform has framed it.
    void frame_arithmetic() {
        const QMargins decorated(4, 26, 4, 4);
        struct Case {
            const char* name;
            QRect frame, client;                      // the window's own, as reported
            QRect reference_frame, reference_client;  // the window it belongs to
            QPoint frame_at;
            QRect placed;  // the client rectangle
        } cases[] = {
            {"not framed yet: the reference's frame stands in", QRect(0, 0, 282, 117), QRect(0, 0, 282, 117),
             QRect(244, 163, 696, 480), QRect(248, 189, 688, 450), QPoint(470, 322),
             QRect(474, 348, 282, 117)},
            {"not created yet: a frame one pixel short", QRect(0, 0, 281, 116), QRect(0, 0, 282, 117),
             QRect(244, 163, 696, 480), QRect(248, 189, 688, 450), QPoint(470, 322),
             QRect(474, 348, 282, 117)},
            {"framed: its own frame", QRect(10, 10, 290, 149), QRect(13, 30, 284, 126),
             QRect(244, 163, 696, 480), QRect(248, 189, 688, 450), QPoint(470, 322),
             QRect(473, 342, 284, 126)},
            {"no frame anywhere", QRect(5, 5, 100, 50), QRect(5, 5, 100, 50), QRect(0, 0, 9, 9),
             QRect(0, 0, 9, 9), QPoint(-20, 7), QRect(-20, 7, 100, 50)},
        };
        QCOMPARE(kelpo::frame_margins(QRect(244, 163, 696, 480), QRect(248, 189, 688, 450)), decorated);
        for (const auto& c : cases) {
            const QMargins m =
                kelpo::expected_frame_margins(c.frame, c.client, c.reference_frame, c.reference_client);
            const QRect placed = kelpo::client_rect_for_frame(c.frame_at, c.client.size(), m);
            QVERIFY2(placed == c.placed, c.name);
            // The frame around the placed client starts where it was asked to.
            QVERIFY2(placed.marginsAdded(m).topLeft() == c.frame_at, c.name);
        }
    }

    // A dialog placed before its first showing has its frame there once shown, and again
    // when placed while shown.
    void placed_windows_show_their_frame_there() {
        QWidget main;
        main.resize(300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QDialog dialog(&main);
        dialog.setFixedSize(120, 60);
        kelpo::place_frame(dialog, {50, 70});
        const QMargins frame = kelpo::frame_margins(main.frameGeometry(), main.geometry());
        QCOMPARE(dialog.geometry().topLeft(), QPoint(50 + frame.left(), 70 + frame.top()));
        QCOMPARE(kelpo::expected_frame_size(dialog), QSize(120, 60).grownBy(frame));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.frameGeometry().topLeft(), QPoint(50, 70));
        kelpo::place_frame(dialog, {90, 40});
        QTRY_COMPARE(dialog.frameGeometry().topLeft(), QPoint(90, 40));
    }

    // A box with more lines than the screen holds keeps its whole text, scrolling inside a
    // box that fits the screen; a short text stays an ordinary message box.
    void tall_texts_scroll_inside_a_box_on_the_screen() {
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QtPrompts prompts(&main);
        const QRect screen = main.screen()->availableGeometry();
        QString failures = QStringLiteral("还原出错行：\n\r");
        for (int row = 1; row <= 400; ++row) failures += QString(9, ' ') + QString::number(row) + "\n\r";
        const QString shown = QString(failures).replace("\n\r", "\n");
        struct Case {
            const char* name;
            std::function<void()> show;
            QString text;
            bool scrolls;
        } cases[] = {
            {"failure list", [&] { prompts.message(failures); }, shown, true},
            {"error", [&] { prompts.error(failures); }, shown, true},
            {"short message", [&] { prompts.message("还原出错行：\n\r         2\n\r"); },
             "还原出错行：\n         2\n", false},
        };
        for (const auto& c : cases) {
            QRect outer;
            QString text, caption;
            int scroll_range = -1;
            bool ok_on_screen = false, message_box = false;
            ModalUser user({[&](QWidget* box) {
                outer = box->frameGeometry();
                caption = box->windowTitle();
                message_box = qobject_cast<QMessageBox*>(box) != nullptr;
                if (auto* tall = qobject_cast<kelpo::ScrollingTextBox*>(box)) {
                    text = tall->text_label()->text();
                    scroll_range = box->findChild<QScrollArea*>()->verticalScrollBar()->maximum();
                } else if (message_box) {
                    text = static_cast<QMessageBox*>(box)->text();
                }
                QPushButton* ok = nullptr;
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->isVisible()) ok = b;
                QVERIFY(ok);
                ok_on_screen = screen.contains(QRect(ok->mapToGlobal(QPoint()), ok->size()));
                QTest::mouseClick(ok, Qt::LeftButton);
            }});
            c.show();
            QVERIFY2(user.all_taken() && user.unexpected == 0, c.name);
            QVERIFY2(text == c.text, c.name);
            QVERIFY2(caption == "Kelpo", c.name);
            QVERIFY2(ok_on_screen, c.name);
            QVERIFY2(screen.contains(outer), c.name);
            QVERIFY2(message_box == !c.scrolls, c.name);
            if (c.scrolls) QVERIFY2(scroll_range > 0, c.name);
        }
    }

    // Save As of a document started by a relative path opens on the file's own folder and
    // name, so Enter finds the file there and asks before overwriting it.
    void save_as_opens_on_the_folder_of_a_relative_path() {
        const QString existing = write("sub/m.txt", "on disk");
        CurrentFolder here(m_dir.path());
        QtPrompts prompts;
        MainWindow w(prompts, {"sub/m.txt"});
        prompts.set_parent(&w);
        QString folder, name, question;
        ModalUser user({
            [&](QWidget* dialog) {
                folder = static_cast<QFileDialog*>(dialog)->directory().absolutePath();
                name = name_edit(dialog)->text();
                QTest::keyClick(name_edit(dialog), Qt::Key_Return);
            },
            [&](QWidget* box) {
                question = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->button(QMessageBox::No)->click();
            },
            [&](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); },
        });
        w.menu_item("n_save")->trigger();
        QVERIFY(user.all_taken());
        QCOMPARE(user.unexpected, 0);
        QCOMPARE(folder, QFileInfo(existing).absolutePath());
        QCOMPARE(name, QStringLiteral("m.txt"));
        QCOMPARE(question, QFileInfo(existing).absoluteFilePath() + QStringLiteral("已经存在，是否覆盖它？"));
        QCOMPARE(w.current_path(), QStringLiteral("sub/m.txt"));
        w.set_modified(false);
    }

    // The real Save As shows the encoding choice preset with the document's; the one picked
    // is the file's.
    void save_as_offers_the_encoding() {
        write("g.txt", "\xC4\xAB\xD6\xDB");  // 墨舟 in GBK
        CurrentFolder here(m_dir.path());
        QtPrompts prompts;
        MainWindow w(prompts, {"g.txt"});
        prompts.set_parent(&w);
        QStringList entries;
        int preset = -1;
        ModalUser user({[&](QWidget* dialog) {
            auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("choice"));
            QVERIFY(choice);
            for (int i = 0; i < choice->count(); ++i) entries << choice->itemText(i);
            preset = choice->currentIndex();
            choice->setCurrentIndex(1);
            name_edit(dialog)->setText("u.txt");
            QTest::keyClick(name_edit(dialog), Qt::Key_Return);
        }});
        w.menu_item("n_save")->trigger();
        QCOMPARE(user.unexpected, 0);
        QCOMPARE(entries, QStringList({"GBK", "UTF-8", "UTF-16", "Big5"}));
        QCOMPARE(preset, 0);
        QFile saved(m_dir.filePath("u.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QString::fromUtf8("墨舟").toUtf8());
        QCOMPARE(w.encoding(), kelpo::TextEncoding::utf8);
    }

    // The real Open dialog shows the same encoding box, preset with 自动; the one picked
    // reads the file.
    void open_offers_the_encoding() {
        write("b.txt", "\xA4\xA4\xA4\xE5\r\n");  // 中文 in Big5
        CurrentFolder here(m_dir.path());
        QtPrompts prompts;
        MainWindow w(prompts, {});
        prompts.set_parent(&w);
        QStringList entries;
        int preset = -1;
        ModalUser user({[&](QWidget* dialog) {
            auto* choice = dialog->findChild<QComboBox*>(QStringLiteral("choice"));
            QVERIFY(choice);
            for (int i = 0; i < choice->count(); ++i) entries << choice->itemText(i);
            preset = choice->currentIndex();
            choice->setCurrentIndex(4);
            static_cast<QFileDialog*>(dialog)->setDirectory(m_dir.path());
            name_edit(dialog)->setText("b.txt");
            QTest::keyClick(name_edit(dialog), Qt::Key_Return);
        }});
        w.menu_item("n_open")->trigger();
        QCOMPARE(user.unexpected, 0);
        QCOMPARE(entries, QStringList({"自动", "GBK", "UTF-8", "UTF-16", "Big5"}));
        QCOMPARE(preset, 0);
        QCOMPARE(w.editor().text(), kelpo::Bytes("\xD6\xD0\xCE\xC4\r\n"));
        QCOMPARE(w.encoding(), kelpo::TextEncoding::big5);
    }

    // A name typed in the Open dialog is taken as it is: no suffix is added to it.
    void open_takes_a_name_without_a_dot() {
        const QString readme = write("README", "read me\r\n");
        CurrentFolder here(m_dir.path());
        QtPrompts prompts;
        MainWindow w(prompts, {});
        prompts.set_parent(&w);
        ModalUser user({[&](QWidget* dialog) {
            static_cast<QFileDialog*>(dialog)->setDirectory(m_dir.path());
            name_edit(dialog)->setText("README");
            QTest::keyClick(name_edit(dialog), Qt::Key_Return);
        }});
        w.menu_item("n_open")->trigger();
        QCOMPARE(user.unexpected, 0);  // no "file not found" box
        QCOMPARE(w.editor().text(), kelpo::Bytes("read me\r\n"));
        QCOMPARE(QFileInfo(w.current_path()), QFileInfo(readme));
        QCOMPARE(w.windowTitle(), QStringLiteral("README-墨舟"));
    }
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
