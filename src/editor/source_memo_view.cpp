/*
 * Shows a byte document as rows of text and keeps layout, scroll bars and caret in step with it.
 * An edit reaches on_change through the document's listener, which updates the layout, measures
 * the lines near the caret at once and leaves the rest to a zero timer that works in batches.
 * Painting and hit testing both go through walk_row, which turns bytes into characters with their
 * x. Long unwrapped rows also keep marks, known pairs of offset and x, so that a walk can start
 * near its goal. The vertical bar counts rows, the horizontal one pixels.
 */
#include "editor/source_memo_view.h"

#include <QAccessible>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "editor/char_walk.h"
#include "editor/display_codec.h"
#include "editor/source_memo_accessible.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

// Long unwrapped rows keep the x of a boundary every this many bytes.
constexpr std::size_t kMarkStep = 4096;
// Rows at least this long are measured from their marks.
constexpr std::size_t kMarkedRow = 4 * kMarkStep;
// Bytes read past a step so that every character starting in it is whole (a four-byte form).
constexpr std::size_t kCharLookAhead = 3;

// How many bytes of a chunk read at offset at (with the look-ahead, or up to the row's end)
// hold the starts of characters that are whole in it.
std::size_t whole_chars(std::size_t chunk, std::size_t at, std::size_t row_end) {
    // At the row's end nothing can be cut off, so the whole chunk counts. Elsewhere a chunk of
    // 4099 bytes counts for 4096, and the last three only complete a character begun before them.
    return at + chunk == row_end ? chunk : std::min(chunk, kMarkStep);
}

constexpr int kCaretWidth = 1;
// The pause in edits after which the longest line is measured for the scroll range.
constexpr int kWidthPauseMs = 150;

}  // namespace

SourceMemoView::SourceMemoView(QWidget* parent)
    : QAbstractScrollArea(parent), m_advances(std::make_unique<AdvanceTable>(font())), m_layout(m_doc) {
    static const bool factory = (QAccessible::installFactory(&SourceMemoAccessible::create), true);  // once
    (void)factory;
    m_clock.start();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    // A scroll bar that came and went with the rows would change the width they wrap at.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_listener = m_doc.subscribe([this](const Change& c) { on_change(c); });
    update_scroll_bars();
}

// The listener captures this, so it is taken off before the members it uses are destroyed.
SourceMemoView::~SourceMemoView() {
    close_open_step();
    m_doc.unsubscribe(m_listener);
}

void SourceMemoView::set_word_wrap(bool on) {
    if (on == m_wrap) return;
    m_wrap = on;
    // Wrapped rows have no horizontal range, so the old scroll position would have no meaning.
    horizontalScrollBar()->setValue(0);
    relayout();
}

double SourceMemoView::wrap_room() const {
    // The same margin on the right as on the left.
    return std::max(1, viewport()->width() - 2 * kLeftMargin);
}

// The settings point at the widths of the current advance table, so they must be made anew when
// m_advances is replaced.
std::optional<WrapSettings> SourceMemoView::wrap_settings() const {
    if (!m_wrap) return std::nullopt;
    return WrapSettings{wrap_room(), &m_advances->widths()};
}

// Row numbers change with the wrap, so the row on top is remembered as a byte offset and looked up
// again at the end. The marks go because they hold x values of the old widths. The scroll bars get
// their new range before the value is set, as a scroll bar clamps its value to its range.
void SourceMemoView::relayout() {
    const std::size_t top = m_layout.row_start(std::min(top_row(), m_layout.row_count() - 1));
    m_marks.clear();
    const auto wrap = wrap_settings();
    m_room = wrap ? wrap->room : 0;
    m_layout.set_wrap(wrap);
    measure_near(top);
    if (!m_wrap) measure_widest(true);
    update_scroll_bars();
    verticalScrollBar()->setValue(static_cast<int>(m_layout.row_of(std::min(top, m_doc.size()))));
    lay_out_later();
    viewport()->update();
}

// A zero timer fires once the pending events are handled, so input gets its turn between batches.
// One that already runs is left alone.
void SourceMemoView::lay_out_later() {
    if (m_layout.complete()) m_layout_timer.stop();
    else if (!m_layout_timer.isActive()) m_layout_timer.start(0, this);
}

// Measures a page of lines on each side of the offset. A line makes at least one row, so this
// covers the screen wherever the offset stands on it.
void SourceMemoView::measure_near(std::size_t offset) const {
    const std::size_t line = m_doc.row_of(std::min(offset, m_doc.size()));
    const auto page = static_cast<std::size_t>(visible_rows()) + 1;
    m_layout.measure_lines(line > page ? line - page : 0, line + page);
}

void SourceMemoView::on_change(const Change& c) {
    // Marks before the change stay true; lines that start after it move.
    for (auto it = m_marks.begin(); it != m_marks.end();) {
        if (it->first > c.start) {
            it = m_marks.erase(it);
            continue;
        }
        auto& marks = it->second;
        while (marks.size() > 1 && marks.back().offset > c.start) marks.pop_back();
        ++it;
    }
    m_layout.update(c);
    // Both are read before measure_near below, which may add rows. A row count that differs
    // afterwards means that rows moved, and then everything is redrawn.
    const RowLayout::Touched touched = m_layout.touched();
    const std::size_t rows = m_layout.row_count();
    if (!m_wrap) {
        // A new text is measured now; edits once they pause, the range only growing till then.
        if (c.start == 0 && c.inserted == m_doc.size()) measure_widest(true);
        else m_width_timer.start(kWidthPauseMs, this);
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextUpdated);
        QAccessible::updateAccessibility(&event);
    }
    measure_near(m_doc.selection().caret);
    update_scroll_bars();
    lay_out_later();
    restart_blink(false);
    // Only the rows the edit changed are drawn again, and the caret where it was drawn: a
    // screen of text costs more to draw than a keystroke costs to lay out. A selection shown
    // or to show, or lines measured just now, redraw it all.
    const Selection s = m_doc.selection();
    if (s.anchor != s.caret || m_drew_selection || m_layout.row_count() != rows || !m_preedit.isEmpty())
        return viewport()->update();
    // Erases the caret at the place it was last painted; caret_rect would already give the new
    // one.
    viewport()->update(m_drawn_caret);
    const int lh = m_advances->line_height();
    const auto top = static_cast<qint64>(top_row());
    // From here on rows count from the top of the screen. With row 10 on top and only row 12
    // touched, from is 2 and to is 3, so one row is redrawn. Without a last row, all down to the
    // bottom is.
    const qint64 from = std::max<qint64>(static_cast<qint64>(touched.first) - top, 0);
    const qint64 to = touched.last ? static_cast<qint64>(*touched.last) - top + 1 : visible_rows() + 1;
    if (to <= from) return;
    // The first row takes the margin above it along.
    const qint64 y = from == 0 ? 0 : kTopMargin + from * lh;
    const qint64 bottom = std::min<qint64>(kTopMargin + to * lh, viewport()->height());
    viewport()->update(QRect(0, static_cast<int>(y), viewport()->width(), static_cast<int>(bottom - y)));
}

// Counts whole rows only, and at least one. Callers that must also cover a row cut off at the
// bottom add one.
int SourceMemoView::visible_rows() const {
    return std::max(1, (viewport()->height() - kTopMargin) / m_advances->line_height());
}

int SourceMemoView::row_y(std::size_t row) const {
    return kTopMargin + (static_cast<int>(row) - static_cast<int>(top_row())) * m_advances->line_height();
}

std::size_t SourceMemoView::top_row() const {
    return static_cast<std::size_t>(std::max(0, verticalScrollBar()->value()));
}

void SourceMemoView::update_scroll_bars() {
    const auto rows = static_cast<qint64>(m_layout.row_count());
    const int page = visible_rows();
    QScrollBar* v = verticalScrollBar();
    // The last value puts the last row at the bottom of the page: 100 rows and a page of 30 give a
    // maximum of 70.
    v->setRange(0, static_cast<int>(std::clamp<qint64>(rows - page, 0, INT_MAX)));
    v->setPageStep(page);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    if (m_wrap) {
        h->setRange(0, 0);
        return;
    }
    // The caret widens the range when it goes past the widest line measured.
    const double widest = m_widest + kLeftMargin + kCaretWidth;
    const double room = viewport()->width();
    h->setRange(0, static_cast<int>(std::clamp(widest - room, 0.0, double(INT_MAX))));
    h->setPageStep(viewport()->width());
    h->setSingleStep(std::max(1, static_cast<int>(m_advances->tab_stop() / 8)));
}

bool SourceMemoView::viewportEvent(QEvent* e) {
    // The viewport also changes size when a scroll bar comes or goes.
    if (e->type() == QEvent::Resize) viewport_resized();
    return QAbstractScrollArea::viewportEvent(e);
}

// A change of height alone leaves the room as it was, so the costly relayout is skipped and only
// the ranges are set.
void SourceMemoView::viewport_resized() {
    const auto wrap = wrap_settings();
    if (wrap && wrap->room != m_room) {
        relayout();  // the room changed: lines are measured again, those on screen first
    } else {
        update_scroll_bars();
    }
}

// Without wrap a line is a row, so the line's index serves as the row. Only a fresh measure may
// make the width smaller; otherwise the range would shrink under the user during edits.
void SourceMemoView::measure_widest(bool fresh) {
    m_width_timer.stop();
    const std::size_t line = std::min(m_layout.longest_line_index(), m_doc.row_count() - 1);
    const double width = x_in_row(line, m_doc.row_end(line));
    m_widest = fresh ? width : std::max(m_widest, width);
}

void SourceMemoView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Rows change height and width: a caret that showed keeps showing.
        const auto caret_row = static_cast<qint64>(m_layout.row_of(m_doc.selection().caret));
        const auto top = static_cast<qint64>(top_row());
        const bool caret_shown = caret_row >= top && caret_row < top + visible_rows();
        m_advances = std::make_unique<AdvanceTable>(font());
        // Must follow the new table directly: the settings given to the layout before point at the
        // widths of the old one.
        relayout();
        if (caret_shown) ensure_caret_visible();
    }
}

// Rows are painted from the scroll bars' values, so all is drawn again and no pixels are shifted.
void SourceMemoView::scrollContentsBy(int, int) { viewport()->update(); }

// Visits the characters from a known offset and x on, reading the document in steps so that a huge
// row is never copied whole. It ends at until, at the row's end, or where visit returns false, and
// returns the offset and x reached. Since from carries an x, it must lie on a character boundary.
template <class Visit>
SourceMemoView::XMark SourceMemoView::walk_row(XMark from, std::size_t end, std::size_t until,
                                               Visit&& visit) const {
    const CharWidths& width = m_advances->widths();
    until = std::min(until, end);
    XMark at = from;
    while (at.offset < until) {
        const Bytes bytes = m_doc.read({at.offset, std::min(end, at.offset + kMarkStep + kCharLookAhead)});
        const std::size_t whole = std::min(whole_chars(bytes.size(), at.offset, end), until - at.offset);
        bool stopped = false;
        const WalkStop stop = walk_chars(bytes, 0, whole, at.x, width, [&](const RowChar& c) {
            // The walk counts offsets from the chunk's start; visitors get them from the
            // document's start.
            stopped = !visit(RowChar{at.offset + c.offset, c.bytes, c.x, c.width});
            return !stopped;
        });
        at = {at.offset + stop.offset, stop.x};
        if (stopped) break;
    }
    return at;
}

// Returns the last mark that lies beyond neither offset nor x. A caller that seeks by one of them
// passes a huge value for the other. For offset 10000 in a row of single bytes, marks grow to 0,
// 4096, 8192 and 12288, and 8192 is returned, which leaves 1808 bytes to walk. The marks are kept,
// so the row's earlier part is not read again.
SourceMemoView::XMark SourceMemoView::mark_before(std::size_t row_start, std::size_t row_end,
                                                  std::size_t offset, double x) const {
    auto& marks = m_marks[row_start];
    // The first mark is the row's start, which on_change keeps when it drops later ones.
    if (marks.empty()) marks.push_back({row_start, 0});
    // Measures on until the marks reach past both offset and x, or the row's end.
    while (marks.back().offset < row_end && marks.back().offset <= offset && marks.back().x <= x) {
        const XMark from = marks.back();
        marks.push_back(
            walk_row(from, row_end, from.offset + kMarkStep, [](const RowChar&) { return true; }));
    }
    // Offset and x both grow along the marks, so the binary search may test them together. An x
    // left of the row, as when the margin shows, finds the first mark at once, and that one is
    // returned.
    auto it = std::upper_bound(marks.begin(), marks.end(), 0,
                               [&](int, const XMark& m) { return m.offset > offset || m.x > x; });
    return *(it == marks.begin() ? it : it - 1);
}

double SourceMemoView::x_in_row(std::size_t row, std::size_t offset) const {
    const std::size_t start = m_layout.row_start(row);
    const std::size_t end = m_layout.row_end(row);
    offset = std::clamp(offset, start, end);
    XMark from{start, 0};
    // Wrapped rows are bounded by the room, so only long unwrapped ones use marks. The huge x
    // leaves the offset as the only limit.
    if (!m_wrap && end - start >= kMarkedRow) from = mark_before(start, end, offset, 1e300);
    return walk_row(from, end, offset, [](const RowChar&) { return true; }).x;
}

// With characters 10 wide, x 14 passes the middle of the first at 5 but not that of the second at
// 15, so the walk stops before the second.
std::size_t SourceMemoView::offset_in_row(std::size_t row, double x) const {
    const std::size_t start = m_layout.row_start(row);
    const std::size_t end = m_layout.row_end(row);
    XMark from{start, 0};
    if (!m_wrap && end - start >= kMarkedRow) from = mark_before(start, end, SIZE_MAX, x);
    // The character whose right half holds x, or the row's end.
    return walk_row(from, end, end, [&](const RowChar& c) { return x >= c.x + c.width / 2; }).offset;
}

void SourceMemoView::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect area = e->rect();
    const int lh = m_advances->line_height();
    const std::size_t top = std::min(top_row(), m_layout.row_count() - 1);
    // Measuring may split lines into more rows, so it comes before the row count is read. The
    // extra row is the one cut off at the bottom.
    m_layout.measure_rows_from(m_layout.line_of_row(top), static_cast<std::size_t>(visible_rows()) + 1);
    const std::size_t rows = m_layout.row_count();
    const std::size_t first = top + static_cast<std::size_t>(std::max(0, (area.top() - kTopMargin) / lh));
    const std::size_t last =
        std::min(rows, top + static_cast<std::size_t>(std::max(0, (area.bottom() - kTopMargin) / lh)) + 1);
    for (std::size_t r = first; r < last; ++r) paint_row(p, r, row_y(r), area);
    const Selection s = m_doc.selection();
    // on_change reads this to know that a selection on screen has to be erased.
    m_drew_selection = s.anchor != s.caret;
    if (!hasFocus() && m_preedit.isEmpty()) return;
    const QRect caret = caret_rect();
    // A pixel wider on each side, and kept so that on_change can erase the caret after it has
    // moved.
    m_drawn_caret = caret.adjusted(-1, 0, 1, 0);
    // Text still being composed is not in the document, so it is painted over the row at the
    // caret, on a plain background and underlined.
    if (!m_preedit.isEmpty()) {
        const QFontMetricsF metrics(m_advances->font());
        const QRectF box(caret.left(), caret.top(), metrics.horizontalAdvance(m_preedit), lh);
        p.fillRect(box, palette().base());
        p.setFont(m_advances->font());
        p.setPen(palette().color(QPalette::Text));
        p.drawText(QPointF(box.left(), box.top() + m_advances->ascent()), m_preedit);
        p.drawLine(QPointF(box.left(), box.bottom() - 1), QPointF(box.right(), box.bottom() - 1));
        return;
    }
    if (m_caret_on) p.fillRect(caret, palette().color(QPalette::Text));
}

void SourceMemoView::paint_row(QPainter& p, std::size_t row, int y, const QRect& area) const {
    const std::size_t start = m_layout.row_start(row);
    const std::size_t end = m_layout.row_end(row);
    const double scroll = horizontalScrollBar()->value();
    const double origin = kLeftMargin - scroll;
    XMark from{start, 0};
    // Starts at the last mark left of the visible part, so a long row scrolled far to the right is
    // not walked from its start.
    if (!m_wrap && end - start >= kMarkedRow) from = mark_before(start, end, SIZE_MAX, scroll - kLeftMargin);
    const double right = area.right() + 1 - origin;  // x past which nothing shows
    const Selection s = m_doc.selection();
    const std::size_t sel_from = std::min(s.anchor, s.caret), sel_to = std::max(s.anchor, s.caret);
    const int lh = m_advances->line_height();

    // Plain characters gather into a run drawn at once; boxes and tabs end a run.
    QString run;
    double run_x = 0;
    bool run_selected = false;
    auto flush = [&] {
        if (run.isEmpty()) return;
        p.setFont(m_advances->font());
        p.setPen(palette().color(run_selected ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(QPointF(origin + run_x, y + m_advances->ascent()), run);
        run.clear();
    };
    const double x =
        walk_row(from, end, end, [&](const RowChar& c) {
            if (c.x > right) return false;
            const BytesView ch = c.bytes;
            const bool selected = c.offset >= sel_from && c.offset < sel_to;
            // A run has one colour, so it ends where the selection starts or stops.
            if (selected != run_selected) flush();
            run_selected = selected;
            // The background is filled while the run is still gathering, so its text is drawn on
            // top later.
            if (selected) p.fillRect(QRectF(origin + c.x, y, c.width, lh), palette().highlight());
            const unsigned char b = byte_at(ch, 0);
            if (AdvanceTable::is_boxed(ch)) {
                flush();
                p.setFont(m_advances->box_font());
                p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
                // The width covers the whole character, so each byte gets an equal share: four
                // bytes 80 wide make boxes of 20.
                const double bw = c.width / static_cast<double>(ch.size());
                for (std::size_t k = 0; k < ch.size(); ++k) {
                    const QRectF cell(origin + c.x + bw * static_cast<double>(k), y, bw, lh);
                    p.drawRect(cell.adjusted(1, 2, -2, -3));
                    p.drawText(cell, Qt::AlignCenter,
                               QStringLiteral("%1").arg(byte_at(ch, k), 2, 16, QChar(u'0')).toUpper());
                }
            } else if (b == '\t') {
                flush();
            } else {
                if (run.isEmpty()) run_x = c.x;
                char16_t units[2] = {b, 0};
                int n = 1;
                if (ch.size() > 1) n = DisplayCodec::glyph_units(ch, units);
                run += QStringView(units, n);
            }
            return true;
        }).x;
    flush();
    // A selected line break shows as a space's width of selection after the row.
    if (end < m_doc.size() && end >= sel_from && end < sel_to && x <= right &&
        m_layout.row_end(row) == m_doc.row_end(m_doc.row_of(end)))
        p.fillRect(QRectF(origin + x, y, m_advances->box_width() / 2, lh), palette().highlight());
}

QRect SourceMemoView::caret_rect() const {
    const std::size_t caret = m_doc.selection().caret;
    // The caret's line must be measured before row_of, or the row could be that of an unwrapped
    // line.
    m_layout.measure_lines(m_doc.row_of(caret), m_doc.row_of(caret));
    const std::size_t row = m_layout.row_of(caret);
    const double x = kLeftMargin - horizontalScrollBar()->value() + x_in_row(row, caret);
    return QRect(static_cast<int>(std::floor(x)), row_y(row), kCaretWidth, m_advances->line_height());
}

QPoint SourceMemoView::point_of(std::size_t offset) const {
    // An offset inside a character moves back to its start, and one past the text to its end.
    offset = m_doc.char_start(std::min(offset, m_doc.size()));
    m_layout.measure_lines(m_doc.row_of(offset), m_doc.row_of(offset));
    const std::size_t row = m_layout.row_of(offset);
    const double x = kLeftMargin - horizontalScrollBar()->value() + x_in_row(row, offset);
    return QPoint(static_cast<int>(std::floor(x)), row_y(row));
}

std::size_t SourceMemoView::offset_at(QPoint p) const {
    const int lh = m_advances->line_height();
    // Rounded down and not towards zero, so that a point just above the first row gives -1, the
    // row before the top one. The clamp then keeps the row within the text.
    const auto rel = static_cast<qint64>(std::floor(static_cast<double>(p.y() - kTopMargin) / lh));
    const auto row = static_cast<std::size_t>(std::clamp<qint64>(
        static_cast<qint64>(top_row()) + rel, 0, static_cast<qint64>(m_layout.row_count()) - 1));
    return offset_in_row(row, p.x() - kLeftMargin + horizontalScrollBar()->value());
}

void SourceMemoView::ensure_caret_visible() {
    const std::size_t caret = m_doc.selection().caret;
    measure_near(caret);
    const auto row = static_cast<qint64>(m_layout.row_of(caret));
    const qint64 top = static_cast<qint64>(top_row());
    const qint64 page = visible_rows();
    QScrollBar* v = verticalScrollBar();
    // Scrolls no further than needed: with a page of 30 and 0 on top, row 35 brings row 6 to the
    // top.
    if (row < top) v->setValue(static_cast<int>(row));
    else if (row >= top + page) v->setValue(static_cast<int>(row - page + 1));
    if (m_wrap) return;
    QScrollBar* h = horizontalScrollBar();
    const double x = x_in_row(static_cast<std::size_t>(row), caret) + kLeftMargin;
    const double room = viewport()->width() - kCaretWidth;
    // The range is widened first, as setValue would stop at the old maximum. A caret out of view
    // is then brought to about the middle, so that typing on does not scroll at every character.
    if (x + kCaretWidth > h->maximum() + room)
        h->setMaximum(static_cast<int>(std::ceil(x + kCaretWidth - room)));
    if (x < h->value() + kLeftMargin) h->setValue(static_cast<int>(std::max(0.0, x - room / 2)));
    else if (x > h->value() + room) h->setValue(static_cast<int>(std::ceil(x - room / 2)));
}

// The caret shows at once and a full blink period starts anew. Half the flash time is the
// interval, as each tick only toggles; with no flash time the caret stays on.
void SourceMemoView::restart_blink(bool repaint) {
    m_caret_on = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus()) m_blink.start(flash / 2, this);
    else m_blink.stop();
    if (repaint) viewport()->update();
}

void SourceMemoView::timerEvent(QTimerEvent* e) {
    if (e->timerId() == m_layout_timer.timerId()) {
        // Lines measured above the top add rows there; the same text stays on top.
        // About 4 MB a slice for each two threads measuring: a slice takes about as long.
        const std::size_t kBatchBytes = std::size_t{4 << 20} * std::max(1u, m_layout.threads() / 2);
        const std::size_t top = m_layout.row_start(std::min(top_row(), m_layout.row_count() - 1));
        m_layout.lay_out_more(kBatchBytes);
        update_scroll_bars();
        verticalScrollBar()->setValue(static_cast<int>(m_layout.row_of(top)));
        // Stops the timer once the layout is complete.
        lay_out_later();
        return;
    }
    if (e->timerId() == m_drag_scroll.timerId()) {
        // The point stays fixed in the viewport, so the offset under it changes as the rows scroll
        // by.
        if (m_dragging) move_caret(offset_at(m_drag_at), true);
        else m_drag_scroll.stop();
        return;
    }
    if (e->timerId() == m_width_timer.timerId()) {
        measure_widest(false);
        update_scroll_bars();
        return;
    }
    if (e->timerId() != m_blink.timerId()) return QAbstractScrollArea::timerEvent(e);
    m_caret_on = !m_caret_on;
    viewport()->update(caret_rect().adjusted(-1, 0, 1, 0));
}

void SourceMemoView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    restart_blink();
}

void SourceMemoView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    m_blink.stop();
    m_doc.end_typing();
    // Painting without focus draws no caret, so this removes it.
    viewport()->update();
}

}  // namespace kelpo
