#pragma once
// The main window: one document in the editor, the work buffers of the whole-text commands,
// the status bar and the menu. Handlers are thin: they call the libraries and hand the
// result to the editor through its adapter.

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/fonts.h"
#include "app/settings.h"
#include "editor/editor_adapter.h"
#include "reshape/reshape_result.h"
#include "text/bytes/byte_lines.h"
#include "text/encodings/encoding.h"
#include "text/files/text_file.h"

class QAction;
class QMenuBar;

namespace kelpo {

class CaretPanel;
struct JournalHeader;
class Prompts;
class RecoveryKeeper;
class SourceMemoView;
class StatusPanels;
class MemoSearch;
class PasswordDialog;
class GoToLineDialog;
enum class ScrambleMode;

inline const QString kNewFileName = QStringLiteral("新文件.txt");
inline const QString kCaptionSuffix = QStringLiteral("-墨舟");

// The rows a whole-text command works on: as the editor shows them (word wrap's rows
// included), or the hard lines, so that a result does not depend on the window's width.
enum class RowsOf { display, lines };

// What a whole-text command asks the window to show besides its rows, in this order: the
// mark on its quick button, word wrap off, the message (before or after the write-back).
struct CommandEffects {
    bool refused = false;  // the command stopped before touching the rows
    ReshapeMark mark = ReshapeMark::none;
    bool word_wrap_off = false;
    QString message;  // a plain box; empty: none
    bool message_after_write_back = false;
};

// A whole-text command: rewrites rows, and writes into backup the text restore brings back
// (left empty, the last backup stays).
using WholeTextCommand = std::function<CommandEffects(ByteLines& rows, ByteLines& backup)>;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // args are the command-line arguments after the program's name.
    MainWindow(Prompts& prompts, const QStringList& args, AppSettings settings = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // Menu handlers, in the order of the menu.
    void new_file();
    void open();
    // Both return whether the document was written.
    bool save();
    bool save_as();
    void print();
    void quit();
    void undo();
    void cut();
    void copy();
    void paste();
    void delete_selection();
    void find();
    void find_next();
    void replace();
    void go_to_line();
    void select_all();
    void toggle_word_wrap();
    void choose_font();
    void turn_to_vertical();
    void turn_to_horizontal();
    void mirror_left_right();
    void add_empty_lines();
    void add_empty_columns();
    void remove_empty_lines();
    void remove_spaces();
    void restore_before_reshape();
    void scramble_columns();
    void scramble_rows();
    void unscramble_columns();
    void unscramble_rows();
    void visit_home_page();
    void write_email();
    void about();
    void show_readme();
    // A file dropped on the window: what Open does with the chosen file, the save prompt first.
    void open_dropped_file(const QString& path);

    // A click on the bar acts at the x of the last mouse movement over it.
    void click_quick_button();

    // Asks whether to save a changed document: true to go on (saved, discarded or unchanged),
    // false when the user cancelled or the save did not happen.
    bool maybe_save();
    void create_new_file();
    // Whether the window may close: the save prompt has been answered and not cancelled.
    bool may_close();
    // The session manager's logout: the close query where a question may be asked, else the
    // journal flushed; whether the logout may go on.
    bool commit_data(bool may_ask);

    // The menu item of the given object name (n_open, word_wrap, ...), nullptr if none.
    QAction* menu_item(const QString& name) const;
    EditorAdapter& editor() { return m_editor; }
    // The editor view, for keys, focus and geometry; its text only through editor().
    SourceMemoView* memo() const { return m_view; }
    StatusPanels* status_bar() const { return m_status_bar; }
    PasswordDialog* password_dialog() const { return m_password_dialog; }
    GoToLineDialog* go_to_line_dialog() const { return m_go_to_line; }
    MemoSearch* memo_search() const { return m_search; }
    // The journal of the unsaved edits.
    RecoveryKeeper& recovery() { return *m_recovery; }
    // The current path, which status panel 5 shows.
    QString current_path() const { return m_path; }
    // The encoding the document came in and a save writes; shown after the path.
    TextEncoding encoding() const { return m_encoding; }

    // Whether the document differs from its file; a test or the close query may clear it.
    bool is_modified() const { return m_modified; }
    void set_modified(bool modified) { m_modified = modified; }
    // A new document that no save has named yet.
    bool is_untitled() const { return m_untitled; }
    // The text as it was before the last whole-text command, what restore brings back.
    const ByteLines& backup() const { return m_backup; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void open_start_file(const QStringList& args);
    // Writes the document to the path Save As chose; false when the user declined to
    // overwrite an outside change to the document's own file.
    bool save_as_chosen(const QString& path, TextEncoding encoding);
    // Whether a save may write path: yes unless the file there is no longer what the last
    // load or save saw (another program wrote it) and the user answers No.
    bool may_overwrite(const QString& path);
    // The session manager's quit asks the same close query.
    void connect_session_manager();
    void print_rows(const ByteLines& rows) const;
    void build_menu();
    // Runs a handler under the one guard: what it throws goes to the error box.
    void guarded(const std::function<void()>& command);
    // The one path of every whole-text command (menu, quick button, test): the rows it works
    // on (display rows, or the hard lines for the scramble commands) and an empty backup go
    // to command; then its effects are shown, its rows written back as one undoable edit
    // when it changed them and did not refuse, and its backup kept when it took one. A result
    // larger than the editor holds throws CapacityError before anything is shown or changed.
    void run_whole_text(RowsOf rows_of, const WholeTextCommand& command);
    // The same on rows the caller already took from the editor, unchanged since.
    void run_whole_text(ByteLines rows, const WholeTextCommand& command);
    EditorView editor_view() const;
    // A reshape command on the display rows.
    void run_reshape(const std::function<ReshapeResult(ByteLines&, ByteLines&)>& command);
    void load_file(const QString& path, EncodingChoice choice = EncodingChoice::detect);
    // The chosen file into the editor as the new current document.
    void open_chosen(const QString& path, EncodingChoice choice = EncodingChoice::detect);
    // Word wrap on or off together with its check mark and the scroll bars.
    void set_word_wrap(bool on);
    void set_current_path(const QString& path);
    // A command's mark, kept for its toggle button and shown there as a glyph.
    void show_mark(ReshapeMark mark);
    void set_encoding(TextEncoding encoding);
    void set_caption_from_path();
    void scramble(ScrambleMode mode);
    void unscramble(ScrambleMode mode);
    // The document now matches its file (or is new): a new journal base (vela_pad_recovery.cpp);
    // text_hash when the caller has it, else the text is hashed.
    void set_recovery_base(std::optional<std::uint64_t> text_hash = {});
    // A journal a process that is gone left for this document (or for missing, a file named
    // at start-up that is not there): asks, then recovers (true) or deletes.
    bool offer_recovery(const QString& missing = {});
    // Before recovering edits to the file there: reads it again in the journal's encoding
    // when detection could not have found it (UTF-16 without a zero byte, Big5).
    void reread_as_journaled(const JournalHeader& header, bool file_there);
    // The copies of path's old bytes that killed in-place saves left: before an open, whether
    // to put the old bytes back (true when they were) or delete the copy; before a save,
    // whether to delete it.
    bool offer_save_copies(const QString& path, bool saving);
    // Edits can no longer be journaled: says so, once.
    void recovery_failed();

    Prompts& m_prompts;
    AppSettings m_settings;
    SourceMemoView* m_view;
    StatusPanels* m_status_bar;
    EditorAdapter m_editor;
    // Goes with the window's members, while the editor it reads still stands.
    std::unique_ptr<CaretPanel> m_caret_panel;
    PasswordDialog* m_password_dialog = nullptr;
    MemoSearch* m_search = nullptr;
    std::map<QString, QAction*> m_items;
    GoToLineDialog* m_go_to_line = nullptr;
    QString m_path;
    // What toggle buttons 0-2 show, which decides what a click on them runs.
    std::array<ReshapeMark, 3> m_toggle_marks;
    // The document's file as its load or last save left it; nothing for a new document.
    FileStamp m_disk_stamp;
    // New documents are GBK; a load or a Save As sets it.
    TextEncoding m_encoding = TextEncoding::gbk;
    // The font dialog's last choice, on which it opens again.
    QFont m_font_choice = sans_serif_typeface(11);
    bool m_modified = false;
    bool m_untitled = false;
    // The work buffers of the whole-text commands: the backup restore brings back, and the
    // rows a transpose or scramble builds its result in.
    ByteLines m_backup;
    ByteLines m_work;
    // The bar's click carries no position: the x of the last mouse move over it stands in.
    int m_bar_mouse_x = 0;
    std::unique_ptr<RecoveryKeeper> m_recovery;
};

}  // namespace kelpo
