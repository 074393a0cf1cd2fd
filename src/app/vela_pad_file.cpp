// The file commands of TVela_pad: new, open (from the dialog or a dropped file), save, save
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
#include "app/gbk_codec.h"
#include "app/prompts.h"
#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "editor/dropped_file.h"
#include "text/page_layout.h"
#include "text/text_file.h"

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

void TVela_pad::check_save_file() {
    if (!file_changed) return;
    const QString text =
        QStringLiteral("文件已经改变，是否保存“") + current_path() + QStringLiteral("”?");
    switch (m_prompts.question(text, Buttons::YesNoCancel)) {
        case Answer::Yes: n_quitsaveClick(); break;
        case Answer::No: file_changed = false; break;
        default: break;
    }
}

void TVela_pad::n_newClick() {
    check_save_file();
    if (!file_changed) creat_new_file();
}

void TVela_pad::creat_new_file() {
    m_editor.load_text("");
    set_encoding(TextEncoding::gbk);
    m_disk_stamp = {};
    file_untitled = true;
    file_changed = false;
    set_current_path(kNewFileName);
    set_caption_from_path();
}

void TVela_pad::n_openClick() {
    check_save_file();
    if (file_changed) return;
    FileDialogSetup setup;
    setup.filter = kOpenFilter;
    setup.file_name = QStringLiteral("*.txt");
    setup.choice_label = QStringLiteral("编码:");
    setup.choices = kOpenEncodings;
    const auto chosen = m_prompts.open_file(setup);
    if (chosen) open_chosen(chosen->path, open_choice(chosen->choice));
}

void TVela_pad::FormDropFile(const QString& path) {
    check_save_file();
    if (!file_changed) open_chosen(path);
}

void TVela_pad::open_chosen(const QString& path, EncodingChoice choice) {
    load_file(path, choice);
    file_untitled = false;
    file_changed = false;
    set_current_path(path);
    set_caption_from_path();
}

void TVela_pad::dragEnterEvent(QDragEnterEvent* e) {
    if (dropped_file(e->mimeData())) e->acceptProposedAction();
}

void TVela_pad::dragMoveEvent(QDragMoveEvent* e) {
    if (dropped_file(e->mimeData())) e->acceptProposedAction();
}

void TVela_pad::dropEvent(QDropEvent* e) {
    const auto path = dropped_file(e->mimeData());
    if (!path) return;
    e->acceptProposedAction();
    // Opened once the drag is over: the save prompt must not hold the dragging program.
    QMetaObject::invokeMethod(
        this, [this, file = *path] { guarded([&] { FormDropFile(file); }); }, Qt::QueuedConnection);
}

void TVela_pad::n_quitsaveClick() {
    if (file_untitled) {
        n_saveClick();
        if (!file_changed) file_untitled = false;
        return;
    }
    if (!may_overwrite(current_path())) return;
    m_disk_stamp = save_file_atomic(path_bytes(current_path()), file_bytes(m_encoding));
    file_changed = false;
}

Bytes TVela_pad::file_bytes(TextEncoding encoding) const {
    return encode_text(m_editor.text(), encoding);
}

bool TVela_pad::may_overwrite(const QString& path) {
    const FileStamp now = file_stamp(path_bytes(path));
    if (!now.exists || now == m_disk_stamp) return true;
    const QString ask = QStringLiteral("文件已被其他程序修改，是否覆盖？");
    return m_prompts.question(ask, Buttons::YesNo) == Answer::Yes;
}

void TVela_pad::n_saveClick() {
    FileDialogSetup setup;
    setup.title = QStringLiteral("另存为");
    setup.filter = kTextFilter;
    setup.filter_index = 1;
    setup.file_name = current_path();
    setup.default_suffix = QStringLiteral("txt");
    setup.choice_label = QStringLiteral("编码:");
    setup.choices = kSaveEncodings;
    setup.choice = save_entry(m_encoding);
    bool done = false;
    while (!done) {
        const auto chosen = m_prompts.save_file(setup);
        if (!chosen) {
            done = true;
            continue;
        }
        const QString& path = chosen->path;
        const TextEncoding encoding = chosen_encoding(m_encoding, save_choice(chosen->choice));
        setup.choice = chosen->choice;
        if (QFileInfo(path).isFile()) {
            const QString ask = path + QStringLiteral("已经存在，是否覆盖它？");
            if (m_prompts.question(ask, Buttons::YesNo) == Answer::Yes)
                save_as_chosen(path, encoding, done);
            else
                setup.file_name = path;
        } else {
            save_as_chosen(path, encoding, done);
        }
    }
}

void TVela_pad::save_as_chosen(const QString& path, TextEncoding encoding, bool& done) {
    done = true;
    // Onto the document's own file the outside change counts; onto another file it does not.
    if (!file_untitled && path == current_path() && !may_overwrite(path)) return;
    m_disk_stamp = save_file_atomic(path_bytes(path), file_bytes(encoding));
    set_encoding(encoding);
    set_current_path(path);
    set_caption_from_path();
    file_untitled = false;
    file_changed = false;
}

void TVela_pad::n_printClick() { print_rows(m_editor.rows()); }

void TVela_pad::print_rows(const ByteLines& rows) {
    QPrinter printer(QPrinter::HighResolution);
    if (m_settings.print_to_pdf.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) throw std::runtime_error("There is no default printer currently selected");
        printer.setPrinterName(info.printerName());
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_settings.print_to_pdf);
    }
    printer.setDocName(QString());
    const PageLayout layout =
        layout_pages(static_cast<std::size_t>(rows.count()), printer.logicalDpiX(), printer.height());
    QPainter canvas;
    if (!canvas.begin(&printer)) throw std::runtime_error("Printing could not be started");
    canvas.setFont(print_font());
    const GbkCodec& codec = GbkCodec::instance();
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0) printer.newPage();
        for (const PrintedRow& r : layout.pages[p]) {
            const QRect box(0, r.y, printer.width(), layout.line_step * 2);
            canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            codec.decode(rows.row(static_cast<RowIndex>(r.row))));
        }
    }
    canvas.end();
}

void TVela_pad::n_exitClick() { close(); }

bool TVela_pad::FormCloseQuery() {
    guarded([this] { check_save_file(); });
    return !file_changed;
}

void TVela_pad::closeEvent(QCloseEvent* e) { e->setAccepted(FormCloseQuery()); }

void TVela_pad::connect_session_manager() {
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    if (!app) return;
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!manager.allowsInteraction()) return;
        const bool may_quit = FormCloseQuery();
        manager.release();
        if (!may_quit) manager.cancel();
    });
}

}  // namespace kelpo
