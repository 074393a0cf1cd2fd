#pragma once
// MemoSearch: find, find next and replace for one editor, through its own modeless find and
// replace dialogs, with the search keys typed inside the editor. The search state lives in the
// engine's SearchState; this class carries out the steps on the editor (select, replace,
// scroll, focus) and shows their boxes through Prompts.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>

#include "app/prompts.h"
#include "app/search_dialog.h"
#include "search/find_options.h"
#include "search/search_state.h"
#include "text/bytes/bytes.h"

namespace kelpo {

class EditorAdapter;

// Top-left corner of the confirmation box for a match whose character's top-left is at `at`
// on the screen: centred on the screen, then at the match's left edge when at.x >= 0, and
// text_height + 5 below its top when at.y >= 0; a box that would leave the screen on the right
// is pulled back, one that would leave it at the bottom goes above the match instead.
QPoint confirm_box_position(QPoint at, int text_height, QSize box, QRect screen);

class MemoSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint16 SearchKey READ SearchKey WRITE setSearchKey)
    Q_PROPERTY(quint16 ReplaceKey READ ReplaceKey WRITE setReplaceKey)
    Q_PROPERTY(quint16 SearchAgainKey READ SearchAgainKey WRITE setSearchAgainKey)
    Q_PROPERTY(bool HideAfterSearch READ HideAfterSearch WRITE setHideAfterSearch)
    Q_PROPERTY(quint16 Options READ Options WRITE setOptions)
    Q_PROPERTY(bool PromptReplace READ PromptReplace WRITE setPromptReplace)
    Q_PROPERTY(bool ShowReplaceCount READ ShowReplaceCount WRITE setShowReplaceCount)
    Q_PROPERTY(qint32 HelpContext READ HelpContext WRITE setHelpContext)

public:
    MemoSearch(Prompts& prompts, QObject* owner);
    // Frees the dialog; an open one closes first and hands its options back.
    ~MemoSearch() override;

    // Keys as shortcut values (shortcut_value.h); they are compared with the keys typed in
    // the bound editor.
    quint16 SearchKey() const { return m_search_key; }
    void setSearchKey(quint16 key) { m_search_key = key; }
    quint16 ReplaceKey() const { return m_replace_key; }
    void setReplaceKey(quint16 key) { m_replace_key = key; }
    quint16 SearchAgainKey() const { return m_search_again_key; }
    void setSearchAgainKey(quint16 key) { m_search_again_key = key; }
    bool HideAfterSearch() const { return m_hide_after_search; }
    void setHideAfterSearch(bool on) { m_hide_after_search = on; }
    // The 13 dialog flags carried from one dialog to the next.
    FindOptions Options() const { return m_options; }
    void setOptions(FindOptions options) { m_options = options; }
    bool PromptReplace() const { return m_prompt_replace; }
    void setPromptReplace(bool on) { m_prompt_replace = on; }
    bool ShowReplaceCount() const { return m_show_replace_count; }
    void setShowReplaceCount(bool on) { m_show_replace_count = on; }
    std::int32_t HelpContext() const { return m_help_context; }
    // Also hands the context to an existing dialog.
    void setHelpContext(std::int32_t context);
    const Bytes& search_string() const { return m_state.search_string; }

    EditorAdapter* memo() const { return m_memo; }
    // Binds the editor (or none) and watches its keys; the binding ends when the editor's
    // widget is destroyed.
    void set_memo(EditorAdapter* memo);

    // start_dialog(false, text) and start_dialog(true, text).
    void show_find(BytesView text);
    void show_replace(BytesView text);
    // Repeats the last step with the dialog of the last start_dialog, open or closed; nothing
    // while search_string() is empty.
    void find_again();

    // The current dialog: it stays after its window closed, until the next start_dialog.
    SearchDialog* dialog() const { return m_dlg; }
    bool replace_mode() const { return m_replace_mode; }
    bool replace_all() const { return m_state.replace_all; }
    std::int64_t replace_count() const { return m_state.replace_count; }
    bool last_was_replace() const { return m_state.last_was_replace; }
    std::int64_t match_pos() const { return m_state.match_pos; }
    std::int64_t start_pos() const { return m_state.start_pos; }

protected:
    // The component's keys typed in the bound editor.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void start_dialog(bool replace_mode, BytesView text);
    void create_dialog();
    void dialog_closed(SearchDialog* sender);
    void run_find_step();
    void run_replace_step();
    ReplaceAnswer ask_replace(int x, int y);

    // The dialog texts and options a step works with, read once at its start.
    struct StepInput {
        Bytes find_text;
        Bytes replace_text;
        FindOptions options = frDown;
        DialogTexts view() const { return {find_text, replace_text, options}; }
    };
    StepInput step_input() const;
    // The editor's text where it lies, in pieces, and its selection.
    EditorState editor_state() const;
    // HideAfterSearch: a close request that reaches the dialog once control is back in an
    // event loop; a closed dialog is not affected.
    void request_hide();
    void show_result(const SearchMessage& box);
    void free_dialog();

    Prompts& m_prompts;
    EditorAdapter* m_memo = nullptr;
    QObject* m_watched = nullptr;  // the bound editor's widget, whose keys are watched
    QMetaObject::Connection m_unbind;
    QPointer<SearchDialog> m_dlg;
    SearchState m_state;
    FindOptions m_options = frDown;
    bool m_hide_after_search = true;
    quint16 m_search_key = 16454;      // Ctrl+F
    quint16 m_search_again_key = 114;  // F3
    quint16 m_replace_key = 16466;     // Ctrl+R
    bool m_replace_mode = false;
    std::int32_t m_help_context = 0;
    bool m_show_replace_count = false;
    bool m_prompt_replace = false;
};

}  // namespace kelpo
