#pragma once
// The only way into the editor: its rows, its whole text as GBK bytes, the selection in
// byte offsets, replacing text, the caret and the undo history. Commands, search, the file
// commands, printing and the tests use this and never the view's document directly. The
// view holds the bytes themselves, so offsets need no conversion.

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>

#include "editor/document_text.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/byte_range.h"

class QFont;
class QWidget;

namespace kelpo {

class SourceMemoView;

enum class ScrollBars { Vertical, Both };

// Whether an edit starts an undo step of its own or joins the one before it.
enum class UndoStep { New, JoinPrevious };

class EditorAdapter {
public:
    explicit EditorAdapter(SourceMemoView& view);
    ~EditorAdapter();
    EditorAdapter(const EditorAdapter&) = delete;
    EditorAdapter& operator=(const EditorAdapter&) = delete;

    // Called after every change of the text, whoever made it; not for layout, font,
    // selection or word wrap.
    void set_change_handler(std::function<void()> handler);
    // Keys the window's menu owns: they never reach the view's own key handling.
    void set_menu_keys(QList<QKeySequence> keys);

    Bytes text() const;
    // The whole text as the search reads it, piece by piece where it lies, without a copy;
    // it follows every change.
    const SlicedText& search_text() const { return m_search_text; }
    // The rows as commands see them: display rows while word wrap is on (the view's own
    // wrap; a row that ends at a wrap point has a soft break), hard lines otherwise. A text
    // that ends with CR LF gives a final empty row.
    ByteLines rows() const;
    // The hard lines, whatever the word-wrap state.
    ByteLines lines() const { return ByteLines::from_text(text()); }
    // count() of rows(), without copying the text.
    RowIndex row_count() const;
    // The byte offset at which row i of rows() starts: after the soft break of a wrapped
    // line, after the CR LF of a hard one. 0 for i <= 0, the text's length past the last row.
    std::size_t row_start(RowIndex i) const;

    // Every edit that would leave more than the view's capacity is refused with
    // CapacityError before anything changes; typing and pasting past it only beep.

    // Replaces the whole text as a new document: no undo back past it. When the text is
    // already the same it stays, with no change notification, and only the history goes.
    void load_text(BytesView bytes);
    // load_text of a text handed over (an rvalue Bytes), kept without a copy.
    template <class B>
    requires std::same_as<B, Bytes>
    void load_text(B&& bytes) { take_text(std::move(bytes)); }
    // Replaces the whole text as one undoable edit; the caret goes to the start.
    void replace_text(BytesView bytes);
    // replace_text of a text handed over, kept as the document's own buffer without a copy.
    template <class B>
    requires std::same_as<B, Bytes>
    void replace_text(B&& bytes) { take_replacement(std::move(bytes)); }

    ByteRange selection() const;
    // A boundary inside a character moves to that character's start; a selection that this
    // would leave empty although it was not covers the character its start lies in.
    void set_selection(ByteRange s);
    // Replaces the selection as one undoable edit; the caret ends after the new bytes.
    void replace_selection(BytesView bytes);
    Bytes selected_text() const;
    // Replaces the bytes range covers, exactly, also inside a character or between the CR
    // and LF of a break. The caret ends after the new bytes.
    void replace_range(ByteRange range, BytesView bytes, UndoStep step = UndoStep::New);
    std::size_t caret() const { return selection().end; }
    void set_caret(std::size_t offset) { set_selection({offset, offset}); }

    bool can_undo() const;
    void undo();
    // The clipboard holds the text and the exact bytes; cut and copy of an empty selection
    // do nothing.
    void cut_to_clipboard();
    void copy_to_clipboard();
    void paste_from_clipboard();
    void select_all();

    bool word_wrap() const;
    void set_word_wrap(bool on);
    void set_scroll_bars(ScrollBars bars);
    // The whole editor's font; the text and its change tracking are untouched.
    void set_font(const QFont& font);
    // The editor's outer width in pixels.
    int width() const;

    void ensure_caret_visible();
    // Gives the editor the input focus, bringing its window to the front.
    void set_focus();
    // Viewport coordinates of the caret's rectangle.
    QRect caret_rect() const;
    // Viewport coordinates of the top-left corner of the character at a byte offset.
    QPoint point_of(std::size_t offset) const;
    // Screen coordinates of the top-left corner of the character at a byte offset.
    QPoint screen_point_of(std::size_t offset) const;
    // The geometry of the screen the editor is on.
    QRect screen_geometry() const;
    // The height of the text "0" in the font of the window that holds the editor.
    int window_text_height() const;
    // The widget, for event filters, owning windows and focus; its text is reached only
    // through this adapter.
    QWidget& widget() const;

private:
    void take_text(Bytes&& bytes);
    void take_replacement(Bytes&& bytes);
    void forget_history();

    SourceMemoView& m_view;
    int m_listener = -1;
    DocumentText m_search_text;
};

}  // namespace kelpo
