// The file commands of MainWindow: new, open (from the dialog or a dropped file), save, save
// as, print, exit and the close query.

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSessionManager>
#include <algorithm>
#include <stdexcept>

#include "app/fonts.h"
#include "app/messages.h"
#include "app/prompts.h"
#include "app/recovery_keeper.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "document/document_save.h"
#include "editor/dropped_file.h"
#include "editor/row_painter.h"
#include "editor/source_memo_view.h"
#include "text/files/text_file.h"
#include "text/layout/page_layout.h"

namespace kelpo {

namespace {

const QString kTextFilter = QStringLiteral("文本文件|*.txt");
const QString kOpenFilter = QStringLiteral("文本文件|*.txt|所有文件|*.*");
// The encodings Open offers, in the order of EncodingChoice; Save As offers them from GBK on.
const QStringList kOpenEncodings = {QStringLiteral("自动"), QStringLiteral("GBK"), QStringLiteral("UTF-8"),
                                    QStringLiteral("UTF-16"), QStringLiteral("Big5")};
const QStringList kSaveEncodings = kOpenEncodings.mid(1);

EncodingChoice open_choice(int entry) { return static_cast<EncodingChoice>(std::clamp(entry, 0, 4)); }
EncodingChoice save_choice(int entry) { return open_choice(entry + 1); }

// The Save As entry of a document's encoding.
int save_entry(TextEncoding e) {
    switch (e) {
        case TextEncoding::utf8:
        case TextEncoding::utf8_bom: return 1;
        case TextEncoding::utf16le:
        case TextEncoding::utf16be: return 2;
        case TextEncoding::big5: return 3;
        default: return 0;
    }
}

std::string path_bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// 宋体 at 12 points, in the printer's own units.
QFont print_font() {
    QFont font = song_typeface(16);
    font.setPointSize(12);
    return font;
}

}  // namespace

bool MainWindow::maybe_save() {
    if (!m_modified) return true;
    const QString text = QStringLiteral("文件已经改变，是否保存“") + current_path() + QStringLiteral("”?");
    switch (m_prompts.question(text, Buttons::YesNoCancel)) {
        case Answer::Yes: return save();
        // The document stays changed: an Open whose dialog is then cancelled keeps it, and
        // a later close asks again.
        case Answer::No: return true;
        default: return false;
    }
}

void MainWindow::new_file() {
    if (maybe_save()) create_new_file();
}

void MainWindow::create_new_file() {
    m_editor.load_text("");
    set_encoding(TextEncoding::gbk);
    m_disk_stamp = {};
    m_untitled = true;
    m_modified = false;
    set_current_path(kNewFileName);
    set_caption_from_path();
    set_recovery_base();
}

void MainWindow::open() {
    if (!maybe_save()) return;
    FileDialogSetup setup;
    setup.filter = kOpenFilter;
    setup.file_name = QStringLiteral("*.txt");
    setup.choice_label = QStringLiteral("编码:");
    setup.choices = kOpenEncodings;
    const auto chosen = m_prompts.open_file(setup);
    if (chosen) open_chosen(chosen->path, open_choice(chosen->choice));
}

void MainWindow::open_dropped_file(const QString& path) {
    if (maybe_save()) open_chosen(path);
}

void MainWindow::open_chosen(const QString& path, EncodingChoice choice) {
    load_file(path, choice);
    m_untitled = false;
    m_modified = false;
    set_current_path(path);
    set_caption_from_path();
    set_recovery_base();
    offer_recovery();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    if (dropped_file(e->mimeData())) e->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* e) {
    if (dropped_file(e->mimeData())) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const auto path = dropped_file(e->mimeData());
    if (!path) return;
    e->acceptProposedAction();
    // Opened once the drag is over: the save prompt must not hold the dragging program.
    QMetaObject::invokeMethod(
        this, [this, file = *path] { guarded([&] { open_dropped_file(file); }); }, Qt::QueuedConnection);
}

bool MainWindow::save() {
    if (m_untitled) {
        const bool saved = save_as();
        if (!m_modified) m_untitled = false;
        return saved;
    }
    if (!may_overwrite(current_path())) return false;
    offer_save_copies(current_path(), true);
    const SavedDocument saved = save_document(m_view->document(), path_bytes(current_path()), m_encoding);
    m_disk_stamp = saved.stamp;
    m_modified = false;
    set_recovery_base(saved.text_hash);
    return true;
}

bool MainWindow::may_overwrite(const QString& path) {
    FileStamp now = file_stamp(path_bytes(path));
    // Same size and time: only the bytes tell an in-place write that kept both.
    if (now.exists && now == m_disk_stamp && m_disk_stamp.hash) now = hashed_file_stamp(path_bytes(path));
    if (!now.exists || now == m_disk_stamp) return true;
    const QString ask = QStringLiteral("文件已被其他程序修改，是否覆盖？");
    return m_prompts.question(ask, Buttons::YesNo) == Answer::Yes;
}

bool MainWindow::save_as() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("另存为");
    setup.filter = kTextFilter;
    setup.filter_index = 1;
    setup.file_name = current_path();
    setup.default_suffix = QStringLiteral("txt");
    setup.choice_label = QStringLiteral("编码:");
    setup.choices = kSaveEncodings;
    setup.choice = save_entry(m_encoding);
    for (;;) {
        const auto chosen = m_prompts.save_file(setup);
        if (!chosen) return false;
        const QString& path = chosen->path;
        const TextEncoding encoding = chosen_encoding(m_encoding, save_choice(chosen->choice));
        setup.choice = chosen->choice;
        if (QFileInfo(path).isFile()) {
            const QString ask = path + QStringLiteral("已经存在，是否覆盖它？");
            // No offers the dialog again, on the same name.
            if (m_prompts.question(ask, Buttons::YesNo) != Answer::Yes) {
                setup.file_name = path;
                continue;
            }
        }
        return save_as_chosen(path, encoding);
    }
}

bool MainWindow::save_as_chosen(const QString& path, TextEncoding encoding) {
    // Onto the document's own file the outside change counts; onto another file it does not.
    if (!m_untitled && path == current_path() && !may_overwrite(path)) return false;
    offer_save_copies(path, true);
    const SavedDocument saved = save_document(m_view->document(), path_bytes(path), encoding);
    m_disk_stamp = saved.stamp;
    set_encoding(encoding);
    set_current_path(path);
    set_caption_from_path();
    m_untitled = false;
    m_modified = false;
    set_recovery_base(saved.text_hash);
    return true;
}

void MainWindow::print() { print_rows(m_editor.rows()); }

void MainWindow::print_rows(const ByteLines& rows) const {
    QPrinter printer(QPrinter::HighResolution);
    if (m_settings.print_to_pdf.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) throw ShownError(kNoPrinterText);
        printer.setPrinterName(info.printerName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_settings.print_to_pdf);
    }
    printer.setDocName(QString());
    const PageLayout layout =
        layout_pages(static_cast<std::size_t>(rows.count()), printer.logicalDpiX(), printer.height());
    QPainter canvas;
    if (!canvas.begin(&printer)) throw ShownError(kPrintNotStartedText);
    const QFont font = print_font();
    canvas.setClipRect(QRect(0, 0, printer.width(), printer.height()));
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0) printer.newPage();
        // The page shows what the view shows: a byte that is no character is its hex box.
        for (const PrintedRow& r : layout.pages[p])
            paint_row(canvas, QPointF(0, r.y), rows.row(static_cast<RowIndex>(r.row)), font);
    }
    canvas.end();
}

void MainWindow::quit() { close(); }

bool MainWindow::may_close() {
    bool may = false;
    guarded([&] { may = maybe_save(); });
    // Still changed after a yes to closing: the user declined to save, so nothing is offered
    // back at the next start.
    if (may && m_modified) m_recovery->drop_until_next_base();
    return may;
}

void MainWindow::closeEvent(QCloseEvent* e) { e->setAccepted(may_close()); }

void MainWindow::connect_session_manager() {
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    if (!app) return;
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!manager.allowsInteraction()) {
            commit_data(false);
            return;
        }
        const bool may_quit = commit_data(true);
        manager.release();
        if (!may_quit) manager.cancel();
    });
}

bool MainWindow::commit_data(bool may_ask) {
    // No question may be asked: the journal keeps the edits for the next start.
    if (!may_ask) {
        m_recovery->flush();
        return true;
    }
    return may_close();
}

}  // namespace kelpo
