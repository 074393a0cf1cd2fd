#pragma once
// The only way into the editor: its rows, its whole text as GBK bytes, the selection in
// byte offsets, replacing text, the caret and the undo history. Commands, search, the file
// commands, printing and the tests use this and never the widget's own text, so either
// editor engine can stand behind the same calls.

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <concepts>
#include <cstddef>
#include <functional>

#include "text/byte_lines.h"

class QFont;
class QWidget;

namespace kelpo {

struct ByteSelection {
    std::size_t start = 0;
    std::size_t length = 0;
};

enum class ScrollBars { Vertical, Both };

// Whether an edit starts an undo step of its own or joins the one before it.
enum class UndoStep { New, JoinPrevious };

class EditorAdapter {
public:
    EditorAdapter() = default;
    virtual ~EditorAdapter() = default;
    EditorAdapter(const EditorAdapter&) = delete;
    EditorAdapter& operator=(const EditorAdapter&) = delete;

    // Called after every change of the text, whoever made it; not for layout, font,
    // selection or word wrap.
    virtual void set_change_handler(std::function<void()> handler) = 0;
    // Keys the window's menu owns: they never reach the editor's own key handling.
    virtual void set_menu_keys(QList<QKeySequence> keys) = 0;

    virtual Bytes text() const = 0;
    // The rows as commands see them: display rows while word wrap is on (a row that ends at
    // a wrap point has a soft break), hard lines otherwise. A text that ends with CR LF
    // gives a final empty row.
    virtual ByteLines rows() const = 0;
    // The hard lines, whatever the word-wrap state.
    ByteLines lines() const { return ByteLines::from_text(text()); }
    // count() of rows(), without copying the text.
    virtual RowIndex row_count() const = 0;
    // The byte offset at which row i of rows() starts: after the soft break of a wrapped
    // line, after the CR LF of a hard one. 0 for i <= 0, the text's length past the last row.
    virtual std::size_t row_start(RowIndex i) const = 0;

    // Replaces the whole text as a new document: no undo back past it. When the text is
    // already the same it stays, with no change notification.
    virtual void load_text(BytesView bytes) = 0;
    // load_text of a text handed over (an rvalue Bytes), kept without a copy where the
    // editor can.
    template <class B>
        requires std::same_as<B, Bytes>
    void load_text(B&& bytes) {
        take_text(std::move(bytes));
    }
    // Replaces the whole text as one undoable edit; the caret goes to the start.
    virtual void replace_text(BytesView bytes) = 0;

    virtual ByteSelection selection() const = 0;
    // A boundary inside a character moves to that character's start.
    virtual void set_selection(ByteSelection s) = 0;
    // Replaces the selection as one undoable edit; the caret ends after the new bytes.
    virtual void replace_selection(BytesView bytes) = 0;
    virtual Bytes selected_text() const = 0;
    // Replaces the bytes range covers, exactly: afterwards text() is the old text with that
    // range replaced by bytes, also where the range starts or ends inside a character (between
    // the CR and LF of a break). The caret ends after the new bytes.
    virtual void replace_range(ByteSelection range, BytesView bytes, UndoStep step = UndoStep::New) = 0;
    std::size_t caret() const {
        const ByteSelection s = selection();
        return s.start + s.length;
    }
    void set_caret(std::size_t offset) { set_selection({offset, 0}); }

    virtual bool can_undo() const = 0;
    virtual void undo() = 0;
    // The clipboard holds text; cut and copy of an empty selection do nothing.
    virtual void cut_to_clipboard() = 0;
    virtual void copy_to_clipboard() = 0;
    virtual void paste_from_clipboard() = 0;
    virtual void select_all() = 0;

    virtual bool word_wrap() const = 0;
    virtual void set_word_wrap(bool on) = 0;
    virtual void set_scroll_bars(ScrollBars bars) = 0;
    // The whole editor's font; the text and its change tracking are untouched.
    virtual void set_font(const QFont& font) = 0;
    // The editor's outer width in pixels.
    virtual int width() const = 0;

    virtual void ensure_caret_visible() = 0;
    // Gives the editor the input focus, bringing its window to the front.
    virtual void set_focus() = 0;
    // Viewport coordinates of the caret's rectangle.
    virtual QRect caret_rect() const = 0;
    // Viewport coordinates of the top-left corner of the character at a byte offset.
    virtual QPoint point_of(std::size_t offset) const = 0;
    // Screen coordinates of the top-left corner of the character at a byte offset.
    virtual QPoint screen_point_of(std::size_t offset) const = 0;
    // The geometry of the screen the editor is on.
    virtual QRect screen_geometry() const = 0;
    // The height of the text "0" in the font of the window that holds the editor.
    virtual int window_text_height() const = 0;
    // The widget, for event filters, owning windows and focus; its text is reached only
    // through this adapter.
    virtual QWidget& widget() const = 0;

protected:
    virtual void take_text(Bytes&& bytes) { load_text(BytesView(bytes)); }
};

}  // namespace kelpo
