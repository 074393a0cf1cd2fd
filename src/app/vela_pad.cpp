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

#include "app/early_read.h"
#include "app/memo_search.h"
#include "app/num.h"
#include "app/password_dialog.h"
#include "app/prompts.h"
#include "app/readme_path.h"
#include "app/status_panels.h"
#include "app/window_frame.h"
#include "editor/source_memo_view.h"
#include "text/path_name.h"
#include "text/text_file.h"

namespace kelpo {

namespace {

// The quick panels' glyphs at start-up.
const std::array<std::string, 5> kQuickGlyphs = {"↓", "◎", "◇", "Ф", "回"};

std::vector<StatusPanels::Panel> design_panels() {
    std::vector<StatusPanels::Panel> panels;
    for (const std::string& glyph : kQuickGlyphs) panels.push_back({QString::fromStdString(glyph), 25, Qt::AlignHCenter});
    panels.push_back({QStringLiteral("file"), 250, Qt::AlignLeft});
    return panels;
}

constexpr int kPathPanel = 5;
// Where the window's outer frame starts at start-up.
constexpr int kDesignedLeft = 244;
constexpr int kDesignedTop = 163;

}  // namespace

TVela_pad::TVela_pad(Prompts& prompts, const QStringList& args, AppSettings settings,
                     QWidget* parent)
    : QMainWindow(parent),
      m_prompts(prompts),
      m_settings(settings),
      source_memo(new SourceMemoView),
      StatusBar1(new StatusPanels(design_panels())),
      m_editor(*source_memo),
      m_quick_glyphs(kQuickGlyphs) {
    source_memo->set_capacity(m_settings.max_document_bytes);
    setObjectName(QStringLiteral("Vela_pad"));
    source_memo->setObjectName(QStringLiteral("source_memo"));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    source_memo->setFont(song_typeface(16));
    m_editor.set_word_wrap(true);
    m_editor.set_scroll_bars(ScrollBars::Vertical);

    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(source_memo);
    layout->addWidget(StatusBar1);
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

    m_editor.set_change_handler([this] { source_memoChange(); });
    connect_session_manager();
    MemoSearch1 = new TMemoSearch(m_prompts, this);
    MemoSearch1->setMemo(&m_editor);
    connect(StatusBar1, &StatusPanels::mouse_moved, this, &TVela_pad::StatusBar1MouseMove);
    connect(StatusBar1, &StatusPanels::clicked, this, [this] { guarded([this] { StatusBar1Click(); }); });
    FormCreate(args);
    // The two dialogs live as long as the window: created once, after it.
    password = new Tpassword(m_prompts, this);
    Form_num = new TForm_num(m_editor, m_prompts, this);
    source_memo->setFocus();
}

TVela_pad::~TVela_pad() = default;

void TVela_pad::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& e) {
        m_prompts.error(QString::fromLocal8Bit(e.what()));
    }
}

void TVela_pad::FormCreate(const QStringList& args) {
    set_current_path(kNewFileName);
    bool opened = false;
    if (!args.isEmpty()) {
        const QString& path = args.first();
        // Anything there is opened, so a folder or a device says what it is.
        if (QFileInfo::exists(path)) {
            guarded([&] {
                load_file(path);
                set_current_path(path);
                file_untitled = false;
                set_caption_from_path();
                opened = true;
            });
        } else {
            m_prompts.warning(QStringLiteral("提示讯息"),
                              QStringLiteral("找不到指定的文本文件:") + path);
        }
    }
    if (!opened) {
        m_editor.load_text("");
        set_encoding(TextEncoding::gbk);
        file_untitled = true;
        setWindowTitle(kNewFileName + QStringLiteral(" ") + kCaptionSuffix);
    }
    file_changed = false;
}

void TVela_pad::load_file(const QString& path, EncodingChoice choice) {
    // Reading and normalising a big file takes a moment: show that the program is busy.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore_cursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    FileStamp seen;
    const std::string name = QFile::encodeName(path).toStdString();
    Bytes bytes;
    if (auto early = take_early_read(name, m_settings.max_document_bytes)) {
        bytes = std::move(early->bytes);
        seen = early->seen;
    } else {
        bytes = load_text_file(name, m_settings.max_document_bytes, &seen);
    }
    DecodedText read = decode_text(std::move(bytes), choice, name);
    kelpo::check_capacity(read.text.size(), m_settings.max_document_bytes);
    m_editor.load_text(std::move(read.text));  // the document keeps this buffer, no copy
    m_disk_stamp = seen;
    set_encoding(read.encoding);
}

void TVela_pad::set_encoding(TextEncoding encoding) {
    m_encoding = encoding;
    StatusBar1->set_note(QString::fromLatin1(encoding_name(encoding)));
}

void TVela_pad::set_current_path(const QString& path) {
    m_path = path;
    StatusBar1->set_panel_text(kPathPanel, path);
}

void TVela_pad::set_quick_glyph(int panel, std::string_view glyph) {
    m_quick_glyphs.at(static_cast<std::size_t>(panel)) = glyph;
    StatusBar1->set_panel_text(panel, QString::fromUtf8(glyph.data(), static_cast<qsizetype>(glyph.size())));
}

void TVela_pad::set_caption_from_path() {
    const Bytes name = strip_path(QFile::encodeName(current_path()).toStdString());
    setWindowTitle(QFile::decodeName(QByteArray::fromStdString(name)) + kCaptionSuffix);
}

QAction* TVela_pad::menu_item(const QString& name) const {
    const auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

void TVela_pad::run_on_rows(const std::function<void(ByteLines&)>& command) {
    ByteLines rows = m_editor.rows();
    const auto before = rows.change_count();
    command(rows);
    if (rows.change_count() != before) write_back(rows);
}

void TVela_pad::check_capacity(const ByteLines& rows) const {
    if (rows.text_size() > m_settings.max_document_bytes) throw CapacityError();
}

void TVela_pad::write_back(ByteLines& rows) {
    check_capacity(rows);
    m_editor.replace_text(rows.take_text_at_breaks());
}

void TVela_pad::keep_backup(ByteLines&& backup) {
    if (backup.change_count() != 0) txt_memo = std::move(backup);
}

// File commands: vela_pad_file.cpp.

// Edit commands: the editor's own operations, reached only through the menu's keys.
void TVela_pad::N_undoClick() { m_editor.undo(); }
void TVela_pad::N_cutClick() { m_editor.cut_to_clipboard(); }
void TVela_pad::N_copyClick() { m_editor.copy_to_clipboard(); }
void TVela_pad::N_pasteClick() { m_editor.paste_from_clipboard(); }
void TVela_pad::N_delectClick() {
    if (m_editor.selection().length) m_editor.replace_selection("");
}
void TVela_pad::N_searchClick() { MemoSearch1->ShowFind({}); }
void TVela_pad::N_nextClick() { MemoSearch1->FindAgain(); }
void TVela_pad::N_replaceClick() { MemoSearch1->ShowReplace({}); }
void TVela_pad::N_turntoClick() {
    place_frame(*Form_num, frameGeometry().topLeft() + QPoint(10, 45));
    Form_num->exec();
}
void TVela_pad::N_selectallClick() { m_editor.select_all(); }

// Format commands.
void TVela_pad::word_wrapClick() { set_word_wrap(!m_editor.word_wrap()); }

void TVela_pad::set_word_wrap(bool on) {
    m_editor.set_word_wrap(on);
    menu_item(QStringLiteral("word_wrap"))->setChecked(on);
    m_editor.set_scroll_bars(on ? ScrollBars::Vertical : ScrollBars::Both);
}
void TVela_pad::N1Click() {
    if (const auto font = m_prompts.choose_font(m_font_choice)) {
        m_font_choice = *font;
        m_editor.set_font(*font);
    }
}

// Whole-text commands and the quick buttons: vela_pad_reshape.cpp.
// Scramble commands: vela_pad_scramble.cpp.

// Help commands.
void TVela_pad::n_homepageClick() { m_prompts.open_with_shell(QString::fromUtf8(m_settings.home_page)); }
void TVela_pad::n_my_emailClick() {
    m_prompts.open_with_shell(QStringLiteral("mailto:") + QString::fromUtf8(m_settings.mail_address));
}
void TVela_pad::n_aboutClick() {
    const QString between = QStringLiteral("\n\r");
    m_prompts.message(QStringLiteral("    墨舟 v1.0     ") + between + QString::fromUtf8(m_settings.maker) +
                      between + QString::fromUtf8(m_settings.home_page));
}
void TVela_pad::n_updateClick() {
    m_prompts.open_with_shell(find_readme(QCoreApplication::applicationDirPath(), QDir::currentPath()));
}

}  // namespace kelpo
