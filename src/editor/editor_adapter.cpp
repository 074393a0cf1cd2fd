/*
 * Carries out the editor interface by passing calls on to the view and its document. Edits that
 * replace text here first ask the view whether the result fits, then settle the open undo step,
 * and only then touch the document, so a refused edit leaves both as they were. Row queries read
 * the view's layout, while text and selection come straight from the document. One subscription to
 * the document, held by its number in m_listener, reports changes of the text.
 */
#include "editor/editor_adapter.h"

#include <QFontMetrics>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "editor/source_memo_view.h"
#include "text/bytes/row_writer.h"
#include "text/files/text_file.h"

namespace kelpo {

namespace {

// Whether the document holds bytes, compared a chunk at a time instead of as one copy.
bool holds(const Document& doc, BytesView bytes) {
    // A comparison copies at most 1 MiB at a time, and a difference early in the text ends it
    // after the first chunk.
    constexpr std::size_t kChunk = 1 << 20;
    // Equal sizes are also what keeps the ranges read below inside the document.
    if (doc.size() != bytes.size()) return false;
    for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
        const std::size_t end = std::min(bytes.size(), at + kChunk);
        if (doc.read({at, end}) != bytes.substr(at, end - at)) return false;
    }
    return true;
}

}  // namespace

EditorAdapter::EditorAdapter(SourceMemoView& view) : m_view(view), m_search_text(view.document()) {}

EditorAdapter::~EditorAdapter() {
    // A negative m_listener means nobody subscribed. The subscription must end here, or the
    // document would go on calling a handler whose adapter is gone.
    if (m_listener >= 0) m_view.document().unsubscribe(m_listener);
}

// The same bytes again are still a new document: no undo reaches the old one.
void EditorAdapter::forget_history() {
    m_view.close_open_step();
    m_view.document().clear_history();
}

void EditorAdapter::set_change_handler(std::function<void()> handler) {
    // The earlier handler goes first, so a change is not reported to both.
    if (m_listener >= 0) m_view.document().unsubscribe(m_listener);
    m_listener = m_view.document().subscribe([handler = std::move(handler)](const Change& c) {
        // A change that neither removes nor inserts bytes leaves the text alone and is not passed
        // on.
        if (c.removed || c.inserted) handler();
    });
}

void EditorAdapter::set_menu_keys(QList<QKeySequence> keys) { m_view.set_menu_keys(std::move(keys)); }

Bytes EditorAdapter::text() const { return m_view.document().text(); }

ByteLines EditorAdapter::rows() const {
    if (!word_wrap()) return ByteLines::from_text(text());
    RowWriter rows(m_view.document().size());
    bool first = true, soft = false;  // soft: the row before ends at a wrap point
    // A row is ended only when the next one arrives, with the kind of ending noted from the row
    // before. The last row stays open, so no break is added behind the text.
    m_view.rows_so_far().for_each_row([&](BytesView row, bool ends_soft) {
        if (!first) rows.end_row(soft);
        rows.append(row);
        first = false;
        soft = ends_soft;
    });
    ByteLines out;
    std::move(rows).into(out);
    return out;
}

RowIndex EditorAdapter::row_count() const {
    const Document& doc = m_view.document();
    // The empty row behind a final CR LF is not counted: in "a" CR LF the second line starts at 3,
    // the document's size, so two rows give 1. An empty text gives 0.
    const std::size_t last = doc.row_count() - 1;
    const bool last_empty = doc.row_start(last) == doc.size();
    return static_cast<RowIndex>(m_view.rows().row_count() - (last_empty ? 1 : 0));
}

std::size_t EditorAdapter::row_start(RowIndex i) const {
    // Comes before the casts below, which would turn a negative index into a huge one.
    if (i <= 0) return 0;
    const RowLayout& layout = m_view.rows();
    if (static_cast<std::size_t>(i) >= layout.row_count()) return m_view.document().size();
    return layout.row_start(static_cast<std::size_t>(i));
}

void EditorAdapter::load_text(BytesView bytes) {
    Document& doc = m_view.document();
    if (holds(doc, bytes)) return forget_history();
    if (bytes.size() > m_view.capacity()) throw CapacityError();
    m_view.close_open_step();
    doc.load(Bytes(bytes));
}

void EditorAdapter::take_text(Bytes&& bytes) {
    Document& doc = m_view.document();
    // As in load_text, equal text is caught first, so neither the capacity test nor a change
    // notification comes into play.
    if (holds(doc, bytes)) return forget_history();
    if (bytes.size() > m_view.capacity()) throw CapacityError();
    m_view.close_open_step();
    doc.load(std::move(bytes));
}

void EditorAdapter::replace_text(BytesView bytes) {
    Document& doc = m_view.document();
    // The whole document counts as removed, so its old size does not weigh against the new text.
    if (!m_view.fits(doc.size(), bytes.size())) throw CapacityError();
    m_view.close_open_step();
    doc.replace({0, doc.size()}, bytes, Selection{0, 0});
}

void EditorAdapter::take_replacement(Bytes&& bytes) {
    Document& doc = m_view.document();
    if (!m_view.fits(doc.size(), bytes.size())) throw CapacityError();
    m_view.close_open_step();
    doc.replace_taking({0, doc.size()}, std::move(bytes), Selection{0, 0});
}

ByteRange EditorAdapter::selection() const { return m_view.document().selection().range(); }

void EditorAdapter::set_selection(ByteRange s) {
    Document& doc = m_view.document();
    const std::size_t from = doc.char_start(std::min(s.start, doc.size()));
    // The max keeps the end from falling before the start: a reversed range becomes an empty one
    // at from.
    std::size_t to = std::max(from, doc.char_start(std::min(s.end, doc.size())));
    // A match of a byte or two inside a four-byte character selects it whole, so the next
    // search starts past it.
    if (!s.empty() && to == from) to = doc.next_char(from);
    doc.set_selection({from, to});
    doc.end_typing();
    m_view.viewport()->update();
}

void EditorAdapter::replace_selection(BytesView bytes) { replace_range(selection(), bytes); }

Bytes EditorAdapter::selected_text() const { return m_view.document().read(selection()); }

void EditorAdapter::replace_range(ByteRange range, BytesView bytes, UndoStep step) {
    if (!m_view.fits(range.size(), bytes.size())) throw CapacityError();
    // JoinPrevious skips this, so the edit falls into the step still open. In both cases the step
    // is kept open before the edit, for a later call to join.
    if (step == UndoStep::New) m_view.close_open_step();
    Document& doc = m_view.document();
    m_view.keep_step_open();
    doc.replace(range, bytes);
}

bool EditorAdapter::can_undo() const { return m_view.document().can_undo(); }

void EditorAdapter::undo() { m_view.undo(); }
void EditorAdapter::cut_to_clipboard() { m_view.cut(); }
void EditorAdapter::copy_to_clipboard() { m_view.copy(); }
void EditorAdapter::paste_from_clipboard() { m_view.paste(); }
void EditorAdapter::select_all() { m_view.select_all(); }

bool EditorAdapter::word_wrap() const { return m_view.word_wrap(); }
void EditorAdapter::set_word_wrap(bool on) { m_view.set_word_wrap(on); }

void EditorAdapter::set_scroll_bars(ScrollBars bars) {
    m_view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Bars that are always on or always off keep the viewport's size from changing as the text
    // grows.
    m_view.setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
}

void EditorAdapter::set_font(const QFont& font) { m_view.setFont(font); }

int EditorAdapter::width() const { return m_view.width(); }

void EditorAdapter::ensure_caret_visible() { m_view.ensure_caret_visible(); }

void EditorAdapter::set_focus() {
    // Qt gives a widget the keyboard focus only in the active window, so the window is activated
    // first.
    m_view.activateWindow();
    m_view.setFocus(Qt::OtherFocusReason);
}

QRect EditorAdapter::caret_rect() const { return m_view.caret_rect(); }

QPoint EditorAdapter::point_of(std::size_t offset) const { return m_view.point_of(offset); }

QPoint EditorAdapter::screen_point_of(std::size_t offset) const {
    // point_of answers in viewport coordinates, so the viewport does the mapping; the view's own
    // origin lies outside its frame.
    return m_view.viewport()->mapToGlobal(m_view.point_of(offset));
}

QRect EditorAdapter::screen_geometry() const {
    const QScreen* screen = m_view.screen();
    return screen ? screen->geometry() : QRect();
}

int EditorAdapter::window_text_height() const {
    // Measured in the window's font, so set_font on the editor does not change it.
    return QFontMetrics(m_view.window()->font()).size(0, QStringLiteral("0")).height();
}

QWidget& EditorAdapter::widget() const { return m_view; }

}  // namespace kelpo
