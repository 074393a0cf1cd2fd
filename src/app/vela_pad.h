#pragma once
// The main window: one document in the editor, the work buffers of the whole-text commands,
// the status bar and the menu. Handlers are thin: they call the libraries and hand the
// result to the editor through its adapter.

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/fonts.h"
#include "app/settings.h"
#include "editor/editor_adapter.h"
#include "reshape/effects.h"
#include "text/byte_lines.h"
#include "text/encoding.h"
#include "text/text_file.h"

class QAction;
class QMenuBar;

namespace kelpo {

class Prompts;
class SourceMemoView;
class StatusPanels;
class TMemoSearch;
class Tpassword;
class TForm_num;

inline const QString kNewFileName = QStringLiteral("新文件.txt");
inline const QString kCaptionSuffix = QStringLiteral("-墨舟");

class TVela_pad : public QMainWindow {
    Q_OBJECT
public:
    // args are the command-line arguments after the program's name.
    TVela_pad(Prompts& prompts, const QStringList& args, AppSettings settings = {},
              QWidget* parent = nullptr);
    ~TVela_pad() override;

    // Menu handlers, in the order of the menu.
    void n_newClick();
    void n_openClick();
    void n_quitsaveClick();
    void n_saveClick();
    void n_printClick();
    void n_exitClick();
    void N_undoClick();
    void N_cutClick();
    void N_copyClick();
    void N_pasteClick();
    void N_delectClick();
    void N_searchClick();
    void N_nextClick();
    void N_replaceClick();
    void N_turntoClick();
    void N_selectallClick();
    void word_wrapClick();
    void N1Click();
    void n_h2v_txtClick();
    void n_v2h_txtClick();
    void n_mirr_txtClick();
    void n_add_empty_lineClick();
    void n_add_empty_listClick();
    void n_dec_empty_lineClick();
    void n_dec_empty_spaceClick();
    void n_undo_txtClick();
    void N_break_Click(int tag);
    void N_unbreak_Click(int tag);
    void n_homepageClick();
    void n_my_emailClick();
    void n_aboutClick();
    void n_updateClick();
    // A file dropped on the window: what Open does with the chosen file, the save prompt first.
    void FormDropFile(const QString& path);

    void source_memoChange() { file_changed = true; }
    void StatusBar1MouseMove(int x) { bar_mouse_x = x; }
    // A click on the bar acts at the x of the last mouse movement over it.
    void StatusBar1Click();

    // Asks whether to save a changed document; afterwards file_changed false means go on.
    void check_save_file();
    void creat_new_file();
    // Whether the window may close: the save prompt has been answered and not cancelled.
    bool FormCloseQuery();

    // The menu item of the given design name (n_open, word_wrap, ...), nullptr if none.
    QAction* menu_item(const QString& name) const;
    EditorAdapter& editor() { return m_editor; }
    // The editor view, for keys, focus and geometry; its text only through editor().
    SourceMemoView* memo() const { return source_memo; }
    StatusPanels* status_bar() const { return StatusBar1; }
    Tpassword* password_dialog() const { return password; }
    TForm_num* form_num_dialog() const { return Form_num; }
    TMemoSearch* memo_search() const { return MemoSearch1; }
    // The current path, which status panel 5 shows.
    QString current_path() const { return m_path; }
    // The encoding the document came in and a save writes; shown after the path.
    TextEncoding encoding() const { return m_encoding; }

    bool file_changed = false;
    bool file_untitled = false;
    ByteLines txt_memo;
    ByteLines pop_memo;
    int bar_mouse_x = 0;

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void FormCreate(const QStringList& args);
    void save_as_chosen(const QString& path, TextEncoding encoding, bool& done);
    // The editor's bytes as a file in encoding; a text that encoding cannot hold throws.
    Bytes file_bytes(TextEncoding encoding) const;
    // Whether a save may write path: yes unless the file there is no longer what the last
    // load or save saw (another program wrote it) and the user answers No.
    bool may_overwrite(const QString& path);
    // The session manager's quit asks the same close query.
    void connect_session_manager();
    void print_rows(const ByteLines& rows);
    void build_menu();
    // Runs a command; an exception ends it and is shown in the application's error box.
    void guarded(const std::function<void()>& command);
    // Runs a whole-text command on a copy of the editor's rows and writes the result back
    // as one undoable edit when the command changed them.
    void run_on_rows(const std::function<void(ByteLines&)>& command);
    // A special-processing command: its effects (panel, word wrap, message) in order, then
    // its rows written back as one undoable edit unless it refused.
    // The command writes its backup into the second list, which becomes txt_memo only when
    // the command took one (a refused result leaves the old backup).
    void run_special(const std::function<SpecialEffects(ByteLines&, ByteLines&)>& command);
    EditorView editor_view() const;
    // The rows of a command back into the editor as one undoable edit, handing their bytes
    // over (rows is empty afterwards); a result larger than the editor holds is refused with
    // CapacityError and the editor keeps its text.
    void write_back(ByteLines& rows);
    void check_capacity(const ByteLines& rows) const;
    // A command's fresh backup replaces txt_memo if the command took one.
    void keep_backup(ByteLines&& backup);
    void load_file(const QString& path, EncodingChoice choice = EncodingChoice::detect);
    // The chosen file into the editor as the new current document.
    void open_chosen(const QString& path, EncodingChoice choice = EncodingChoice::detect);
    // Word wrap on or off together with its check mark and the scroll bars.
    void set_word_wrap(bool on);
    void set_current_path(const QString& path);
    // A quick button's glyph (panels 0-4), kept here and shown in its panel.
    void set_quick_glyph(int panel, std::string_view glyph);
    void set_encoding(TextEncoding encoding);
    void set_caption_from_path();

    Prompts& m_prompts;
    AppSettings m_settings;
    SourceMemoView* source_memo;
    StatusPanels* StatusBar1;
    EditorAdapter m_editor;
    Tpassword* password = nullptr;
    TMemoSearch* MemoSearch1 = nullptr;
    std::map<QString, QAction*> m_items;
    TForm_num* Form_num = nullptr;
    QString m_path;
    // The glyphs quick panels 0-4 show (UTF-8), which decide what a click on them runs.
    std::array<std::string, 5> m_quick_glyphs;
    // The document's file as its load or last save left it; nothing for a new document.
    FileStamp m_disk_stamp;
    // New documents are GBK; a load or a Save As sets it.
    TextEncoding m_encoding = TextEncoding::gbk;
    // The font dialog's last choice, on which it opens again.
    QFont m_font_choice = sans_serif_typeface(11);
};

}  // namespace kelpo
