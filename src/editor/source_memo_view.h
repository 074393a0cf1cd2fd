#pragma once
// The editor view: draws a Document and edits it. Only the rows on screen are read and drawn;
// rows are measured with the font's advance table and wrapped at the viewport's width by
// RowLayout. Keys that the window's menu owns never reach the view's own key handling.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "document/document.h"
#include "editor/advance_table.h"
#include "editor/char_walk.h"
#include "editor/row_layout.h"
#include "editor/selection_mime.h"
#include "text/bytes/capacity.h"

class QMenu;
class QMimeData;

namespace kelpo {

class SourceMemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SourceMemoView(QWidget* parent = nullptr);
    ~SourceMemoView() override;

    // The exact bytes of a copy, beside its Unicode text.
    static inline const QString kBytesMime = kGbkBytesMime;
    // The most bytes the view holds unless told otherwise; an edit past it is refused.
    static constexpr std::size_t kCapacity = kMemoCapacity;
    void set_capacity(std::size_t bytes) { m_capacity = std::min(bytes, kCapacity); }
    std::size_t capacity() const { return m_capacity; }
    // Whether replacing removed bytes of the text by inserted ones stays within the capacity.
    bool fits(std::size_t removed, std::size_t inserted) const {
        return m_doc.size() - removed + inserted <= m_capacity;
    }
    // Pixels between the viewport's left and top edges and the text.
    static constexpr int kLeftMargin = 4;
    static constexpr int kTopMargin = 4;

    Document& document() { return m_doc; }
    const Document& document() const { return m_doc; }
    // Whether every line's display rows are known (they are measured while the view idles).
    bool layout_complete() const { return m_layout.complete(); }
    // The display rows, every line measured.
    const RowLayout& rows() const {
        m_layout.finish();
        return m_layout;
    }
    // The display rows as measured so far (lines not yet measured count one row each).
    const RowLayout& rows_so_far() const { return m_layout; }
    const AdvanceTable& advances() const { return *m_advances; }

    void set_menu_keys(QList<QKeySequence> keys) { m_menu_keys = std::move(keys); }
    // What runs each command of the right-click menu: the window's guard, which shows what a
    // command throws; without one the command runs bare.
    using CommandGuard = std::function<void(const std::function<void()>&)>;
    void set_command_guard(CommandGuard guard) { m_command_guard = std::move(guard); }
    bool word_wrap() const { return m_wrap; }
    void set_word_wrap(bool on);
    // The width in pixels that rows wrap at.
    double wrap_room() const;

    // Edits as the user makes them; each ends the typing step before it.
    // Typed bytes replace the selection, joining the undo step of the typing before.
    void type_bytes(BytesView bytes);
    // The selection, or the character before / after the caret, is erased.
    void erase_backward();
    void erase_forward();
    // The selection, or back / on to the word boundary (Ctrl+Backspace, Ctrl+Delete).
    void erase_word_backward();
    void erase_word_forward();
    // The hard line at offset, with its line break, becomes the selection.
    void select_line_at(std::size_t offset);
    void delete_selection();
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void select_all();
    // The clipboard's content as bytes: the private bytes when Kelpo put them there, else its
    // text in GBK; zero bytes dropped.
    static Bytes bytes_of(const QMimeData& data);
    // The right-click menu, its actions connected; the caller owns it.
    QMenu* create_context_menu();

    // The next replace joins the undo step of the one before (a run of replacements).
    void keep_step_open();
    // Ends a step left open by keep_step_open; every edit and undo does this first.
    void close_open_step();

    // Scrolls so that the caret's row and column are on screen.
    void ensure_caret_visible();
    // The caret's rectangle in viewport coordinates.
    QRect caret_rect() const;
    // Viewport coordinates of the top-left corner of the character at offset.
    QPoint point_of(std::size_t offset) const;
    // The character boundary nearest to a viewport point.
    std::size_t offset_at(QPoint p) const;
    // The display row at the top of the viewport.
    std::size_t top_row() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Dropped text goes in at the drop point; a dropped local file is left to the window.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    using XMark = WalkStop;
    void on_change(const Change& c);
    void relayout();
    void viewport_resized();
    // Measures lines in the background until every one is, keeping the top row in place.
    void lay_out_later();
    // Measures the lines near offset: those a page before and after it.
    void measure_near(std::size_t offset) const;
    std::optional<WrapSettings> wrap_settings() const;
    void update_scroll_bars();
    // While word wrap is off: the width of the longest line, measured now (the widest so far
    // unless the text is new).
    void measure_widest(bool fresh);
    int visible_rows() const;
    // The viewport y of a display row's top.
    int row_y(std::size_t row) const;
    // x of offset from its display row's start, and the boundary of row nearest to x.
    double x_in_row(std::size_t row, std::size_t offset) const;
    std::size_t offset_in_row(std::size_t row, double x) const;
    // A boundary of a long unwrapped row with its x, at or before offset / x.
    XMark mark_before(std::size_t row_start, std::size_t row_end, std::size_t offset, double x) const;
    // walk_chars over the row ending at end, from the boundary from to until, read from the
    // document a step at a time so a long row is never copied whole.
    template <class Visit>
    XMark walk_row(XMark from, std::size_t end, std::size_t until, Visit&& visit) const;
    void paint_row(QPainter& p, std::size_t row, int y, const QRect& area) const;

    // Caret movement; extend keeps the anchor.
    void move_caret(std::size_t offset, bool extend, bool keep_goal = false);
    bool move_by_key(const QKeyEvent* e);
    std::size_t word_left(std::size_t offset) const;
    std::size_t word_right(std::size_t offset) const;
    void select_word_at(std::size_t offset);
    bool is_menu_key(const QKeyEvent* e) const;
    bool handles_key(const QKeyEvent* e) const;
    void edit_selection(BytesView bytes, bool typed);
    void edit_range(ByteRange r, BytesView bytes, bool typed);
    void offer_x_selection() const;
    // The bytes a drop of data would insert: none for a local file.
    static Bytes dropped_bytes(const QMimeData& data);
    // repaint: the whole viewport, for a caret or selection that moved.
    void restart_blink(bool repaint = true);
    std::int64_t now_ms() const { return m_clock.elapsed(); }

    Document m_doc;
    std::unique_ptr<AdvanceTable> m_advances;
    mutable RowLayout m_layout;
    QBasicTimer m_layout_timer;  // measures the rest of the lines while idle
    int m_listener = -1;
    QList<QKeySequence> m_menu_keys;
    CommandGuard m_command_guard;
    std::size_t m_capacity = kCapacity;
    bool m_wrap = false;
    double m_room = 0;     // the width rows are wrapped at, 0 while word wrap is off
    double m_goal_x = -1;  // the column Up and Down keep, -1 when none
    bool m_caret_on = true;
    QBasicTimer m_blink;
    QElapsedTimer m_clock;
    bool m_dragging = false;
    QBasicTimer m_drag_scroll;       // while the mouse is held beyond an edge
    QPoint m_drag_at;                // where it is held
    QBasicTimer m_width_timer;       // measures the longest line once edits pause
    double m_widest = 0;             // pixels, while word wrap is off
    bool m_drew_selection = false;   // the last paint showed a selection
    QRect m_drawn_caret;             // where the last paint drew the caret
    QElapsedTimer m_double_clicked;  // since the last double-click, for a third click
    QPoint m_double_click_at;
    bool m_step_open = false;
    QString m_preedit;
    // x of every few thousand bytes of long unwrapped lines, by line start; valid in order.
    mutable std::map<std::size_t, std::vector<XMark>> m_marks;
};

}  // namespace kelpo
