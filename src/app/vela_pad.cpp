/*
 * Wires the main window together and carries a document from disk to the editor. The constructor
 * builds the view, bar, menu, search and recovery journal, then opens the file named on the
 * command line or an empty document, and creates the two dialogs last. Loading checks and decodes
 * the file before handing its text to the editor, then records the stamp and encoding. Whole-text
 * commands work on rows taken from the editor and share one path that decides what is shown,
 * written back and kept as backup. Most other handlers just pass the call on.
 */
#include "app/vela_pad.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <utility>
#include <stdexcept>

#include "app/command_texts.h"
#include "app/early_read.h"
#include "app/guarded.h"
#include "app/memo_search.h"
#include "app/messages.h"
#include "app/num.h"
#include "app/password_dialog.h"
#include "app/prompts.h"
#include "app/quick_buttons.h"
#include "app/readme_path.h"
#include "app/status_access.h"
#include "app/recovery_keeper.h"
#include "app/status_panels.h"
#include "app/window_frame.h"
#include "editor/source_memo_view.h"
#include "recovery/journal_files.h"
#include "text/bytes/path_name.h"
#include "text/files/text_file.h"

namespace kelpo {

namespace {

// The order is the numbering the rest relies on: toggles 0 to 2, mirror 3, restore 4, then the
// path as panel 5. Five buttons of 25 pixels put the path at x = 125, and a click is told apart by
// its x, so a changed width moves the buttons' ranges too.
std::vector<StatusPanels::Panel> start_panels() {
    std::vector<StatusPanels::Panel> panels;
    for (const ReshapeMark mark : kStartMarks) panels.push_back({toggle_glyph(mark), 25, Qt::AlignHCenter});
    panels.push_back({kMirrorGlyph, 25, Qt::AlignHCenter});
    panels.push_back({kRestoreGlyph, 25, Qt::AlignHCenter});
    panels.push_back({QStringLiteral("file"), 250, Qt::AlignLeft});
    return panels;
}

// A pipe, socket or device could hold the window for ever: it is refused, saying what it is.
QString not_regular_message(const QString& path, NotRegularFileError::Kind kind) {
    QString what;
    switch (kind) {
        case NotRegularFileError::Kind::fifo: what = QStringLiteral("管道"); break;
        case NotRegularFileError::Kind::socket: what = QStringLiteral("套接字"); break;
        case NotRegularFileError::Kind::device: what = QStringLiteral("设备"); break;
        default: what = QStringLiteral("特殊文件"); break;
    }
    return QStringLiteral("无法打开“") + path + QStringLiteral("”：它是") + what +
           QStringLiteral("，不是普通文件。墨舟只打开普通文本文件。");
}

constexpr int kPathPanel = 5;
// Where the window's outer frame starts at start-up.
constexpr int kDesignedLeft = 244;
constexpr int kDesignedTop = 163;

}  // namespace

MainWindow::MainWindow(Prompts& prompts, const QStringList& args, AppSettings settings, QWidget* parent)
    : QMainWindow(parent),
      m_prompts(prompts),
      m_settings(std::move(settings)),
      m_view(new SourceMemoView),
      m_status_bar(new StatusPanels(start_panels())),
      m_editor(*m_view),
      m_toggle_marks(kStartMarks) {
    m_view->set_capacity(m_settings.max_document_bytes);
    setObjectName(QStringLiteral("Vela_pad"));
    m_view->setObjectName(QStringLiteral("source_memo"));
    m_status_bar->setObjectName(QStringLiteral("StatusBar1"));
    m_view->setFont(song_typeface(16));
    // Set on the editor directly: the window's own set_word_wrap() also ticks a menu item, and the
    // menu is not built yet.
    m_editor.set_word_wrap(true);
    m_editor.set_scroll_bars(ScrollBars::Vertical);

    // The layout hands the view and the bar to client, and setCentralWidget() hands client to the
    // window, so Qt's parent chain deletes all three.
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_status_bar);
    setCentralWidget(client);
    setAcceptDrops(true);
    build_menu();
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // 696 x 480 outside under a frame of 4 pixels a side and a caption; the editor is the
    // client area's full width, 688 pixels, from which the width-based limits start.
    resize(688, 446);
    // Not shown yet, the window has no frame to measure: a move now places the frame, which
    // the platform fits around the window when it first shows it.
    move(kDesignedLeft, kDesignedTop);

    // An edit only raises the flag. What loading the first document may raise is cleared at the
    // end of open_start_file().
    m_editor.set_change_handler([this] { m_modified = true; });
    connect_session_manager();
    m_search = new MemoSearch(m_prompts, this);
    m_search->set_memo(&m_editor);
    connect(m_status_bar, &StatusPanels::mouse_moved, this, [this](int x) { m_bar_mouse_x = x; });
    connect(m_status_bar, &StatusPanels::clicked, this,
            [this] { guarded([this] { click_quick_button(); }); });
    m_status_bar->setAccessibleName(QStringLiteral("状态栏"));
    m_status_bar->set_pressable_panels(kQuickPanelCount);
    m_status_bar->set_item_namer([this](int item) { return status_item_name(item, m_toggle_marks); });
    m_caret_panel = std::make_unique<CaretPanel>(*m_view, *m_status_bar);
    // Made before open_start_file(), which already sets a recovery base and may offer a recovery.
    m_recovery = std::make_unique<RecoveryKeeper>(m_view->document(), recovery_folder());
    m_recovery->set_failure_handler([this] {
        // Queued, so the report runs from the event loop and not in the middle of the edit that
        // failed; with the window as context, it is dropped if the window goes first.
        QMetaObject::invokeMethod(
            this, [this] { recovery_failed(); }, Qt::QueuedConnection);
    });
    open_start_file(args);
    // The two dialogs live as long as the window: created once, after it.
    m_password_dialog = new PasswordDialog(m_prompts, this);
    m_go_to_line = new GoToLineDialog(m_editor, m_prompts, this);
    m_view->set_command_guard([this](const std::function<void()>& command) { guarded(command); });
    m_view->setFocus();
}

// Runs before any member is destroyed, so the keeper can still reach the document, and learns
// whether unsaved edits remain.
MainWindow::~MainWindow() { m_recovery->finish(m_modified); }

// The member hides the free function of the same name, hence the qualified call.
void MainWindow::guarded(const std::function<void()>& command) { kelpo::guarded(m_prompts, command); }

// Leaves the window with a document whatever happens. The flag opened is set last inside the
// guard, so an error at any step, like a missing file or no argument, falls through to an empty
// untitled GBK document.
void MainWindow::open_start_file(const QStringList& args) {
    set_current_path(kNewFileName);
    bool opened = false;
    QString missing;
    if (!args.isEmpty()) {
        const QString& path = args.first();
        // Anything there is opened, so a folder or a device says what it is.
        if (QFileInfo::exists(path)) {
            guarded([&] {
                load_file(path);
                set_current_path(path);
                m_untitled = false;
                set_caption_from_path();
                set_recovery_base();
                opened = true;
            });
        } else {
            m_prompts.warning(QStringLiteral("提示讯息"), QStringLiteral("找不到指定的文本文件:") + path);
            missing = path;
        }
    }
    if (!opened) {
        m_editor.load_text("");
        set_encoding(TextEncoding::gbk);
        m_untitled = true;
        setWindowTitle(kNewFileName + QStringLiteral(" ") + kCaptionSuffix);
        set_recovery_base();
    }
    m_modified = false;
    guarded([&] {
        // A missing file's own journal is offered first. The general offer follows when there is
        // no missing file, or when that first offer recovered nothing.
        if (missing.isEmpty() || !offer_recovery(missing)) offer_recovery();
    });
}

// The checks that can refuse a file all come before the editor is touched, so a file that is too
// large, unreadable or not regular leaves the current text, stamp and encoding as they were. The
// caller sets the path and caption afterwards.
void MainWindow::load_file(const QString& path, EncodingChoice choice) {
    // Reading and normalising a big file takes a moment: show that the program is busy.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each set needs its restore; the scope guard does it on a throw as
    // well.
    const auto restore_cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    FileStamp seen;
    const std::string name = QFile::encodeName(path).toStdString();
    Bytes bytes;
    // Old bytes put back from a copy make the early read stale: it is dropped.
    const bool restored = offer_save_copies(path, false);
    try {
        if (auto early = take_early_read(name, restored ? 0 : m_settings.max_document_bytes)) {
            bytes = std::move(early->bytes);
            seen = early->seen;
        } else {
            bytes = load_text_file(name, m_settings.max_document_bytes, &seen, FileKinds::regular);
        }
    } catch (const NotRegularFileError& e) {
        // Only this error is reworded for the user; others pass unchanged to the caller's guard.
        throw std::runtime_error(not_regular_message(path, e.kind()).toStdString());
    }
    DecodedText read = decode_text(std::move(bytes), choice, name);
    // The limit given to the read concerns the file's bytes. Decoding can change the length, so
    // the text is measured again.
    kelpo::check_capacity(read.text.size(), m_settings.max_document_bytes);
    m_editor.load_text(std::move(read.text));  // the document keeps this buffer, no copy
    m_disk_stamp = seen;
    set_encoding(read.encoding);
}

void MainWindow::set_encoding(TextEncoding encoding) {
    m_encoding = encoding;
    m_status_bar->set_note(QString::fromLatin1(encoding_name(encoding)));
}

void MainWindow::set_current_path(const QString& path) {
    m_path = path;
    m_status_bar->set_panel_text(kPathPanel, path);
    // A screen reader names the editor after its file, as the caption does.
    m_view->setAccessibleName(QFileInfo(path).fileName());
    // A path with no file behind it stays as given: made absolute, 新文件.txt would sound like a file
    // that exists in the current folder.
    m_view->setAccessibleDescription(QFileInfo::exists(path) ? QFileInfo(path).absoluteFilePath() : path);
}

void MainWindow::set_caption_from_path() {
    // strip_path() works on bytes, so the name goes through the file system's encoding and back.
    const Bytes name = strip_path(QFile::encodeName(current_path()).toStdString());
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(name)) + kCaptionSuffix);
}

QAction* MainWindow::menu_item(const QString& name) const {
    const auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

void MainWindow::run_whole_text(RowsOf rows_of, const WholeTextCommand& command) {
    run_whole_text(rows_of == RowsOf::display ? m_editor.rows() : m_editor.lines(), command);
}

// The command changes rows, not the editor, so a refusal or an exception from it leaves the
// document alone. Changes are told by the counter: 3 before and 5 after means a write-back, 3 and
// 3 means none, and so no edit to undo.
void MainWindow::run_whole_text(ByteLines rows, const WholeTextCommand& command) {
    ByteLines backup;
    const auto before = rows.change_count();
    const CommandEffects fx = command(rows, backup);
    const bool changed = !fx.refused && rows.change_count() != before;
    // Thrown before the mark, word wrap, message or backup are dealt with, so an oversized result
    // leaves no trace in the window.
    if (changed && rows.text_size() > m_settings.max_document_bytes) throw CapacityError();
    show_mark(fx.mark);
    // Wrap goes off before the write-back, so the new text arrives in an editor that no longer
    // wraps it.
    if (fx.word_wrap_off) set_word_wrap(false);
    // Shown here, the message appears while the editor still holds the old text; the other branch
    // waits until the result is in place.
    if (!fx.message.isEmpty() && !fx.message_after_write_back) m_prompts.message(fx.message);
    if (changed) m_editor.replace_text(rows.take_text_at_breaks());
    // A counter of 0 means the command never wrote to backup, so the previous one stays available
    // to restore. The test is on the counter, not on the text, so a backup that was written but
    // ended up empty still counts.
    if (backup.change_count() != 0) m_backup = std::move(backup);
    if (!fx.message.isEmpty() && fx.message_after_write_back) m_prompts.message(fx.message);
}

// File commands: vela_pad_file.cpp.

// Edit commands: the editor's own operations, reached only through the menu's keys.
void MainWindow::undo() { m_editor.undo(); }
void MainWindow::cut() { m_editor.cut_to_clipboard(); }
void MainWindow::copy() { m_editor.copy_to_clipboard(); }
void MainWindow::paste() { m_editor.paste_from_clipboard(); }
void MainWindow::delete_selection() {
    if (!m_editor.selection().empty()) m_editor.replace_selection("");
}
void MainWindow::find() { m_search->show_find({}); }
void MainWindow::find_next() { m_search->find_again(); }
void MainWindow::replace() { m_search->show_replace({}); }
void MainWindow::go_to_line() {
    // Placed from the corner of the window's outer frame: with the frame at 244, 163 the dialog's
    // frame goes to 254, 208. It is placed anew each time, since the one dialog is reused and the
    // window may have moved.
    place_frame(*m_go_to_line, frameGeometry().topLeft() + QPoint(10, 45));
    m_go_to_line->exec();
}
void MainWindow::select_all() { m_editor.select_all(); }

// Format commands.
void MainWindow::toggle_word_wrap() { set_word_wrap(!m_editor.word_wrap()); }

// Keeps the wrap, the check mark and the scroll bars in step. Wrapped rows fit the width, so the
// horizontal bar is there only without wrap. The menu must be built first, as the item is used
// without a null check.
void MainWindow::set_word_wrap(bool on) {
    m_editor.set_word_wrap(on);
    menu_item(QStringLiteral("word_wrap"))->setChecked(on);
    m_editor.set_scroll_bars(on ? ScrollBars::Vertical : ScrollBars::Both);
}
void MainWindow::choose_font() {
    // A cancelled dialog gives no font, and then both the editor's font and the remembered choice
    // stay.
    if (const auto font = m_prompts.choose_font(m_font_choice)) {
        m_font_choice = *font;
        m_editor.set_font(*font);
    }
}

// Whole-text commands and the quick buttons: vela_pad_reshape.cpp.
// Scramble commands: vela_pad_scramble.cpp.

// Help commands.
void MainWindow::visit_home_page() { m_prompts.open_with_shell(QString::fromUtf8(m_settings.home_page)); }
// The mailto: scheme makes the shell open the user's mail program.
void MainWindow::write_email() {
    m_prompts.open_with_shell(QStringLiteral("mailto:") + QString::fromUtf8(m_settings.mail_address));
}
void MainWindow::about() {
    const QString between = QStringLiteral("\n\r");
    m_prompts.message(QStringLiteral("    墨舟 v1.0     ") + between + QString::fromUtf8(m_settings.maker) +
                      between + QString::fromUtf8(m_settings.home_page));
}
void MainWindow::show_readme() {
    // The search gets both the program's folder and the current one, as the two differ when the
    // program is started from elsewhere.
    m_prompts.open_with_shell(find_readme(QCoreApplication::applicationDirPath(), QDir::currentPath()));
}

}  // namespace kelpo
