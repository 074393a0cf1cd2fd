/*
 * Lets callers address a QPlainTextEdit by byte offsets in GbkCodec's encoding, while Qt counts
 * positions in UTF-16 units. An incoming offset is turned into a position against the document's
 * raw text, and an outgoing one is the encoded length of the text before a position; raw text
 * holds one character per block break, so its indices match cursor positions. Row queries use the
 * document's blocks while word wrap is off and for_each_display_row while it is on, so a row
 * number holds only until the wrap mode, font, width or text changes.
 */
#include "app/plain_text_editor_adapter.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "app/gbk_codec.h"
#include "app/source_memo.h"
#include "text/row_writer.h"

namespace kelpo {

namespace {

const GbkCodec& codec() { return GbkCodec::instance(); }

// Calls visit(position, row, soft) for every display row in order while it returns true:
// position in widget characters, row the row's characters, soft whether the row ends at a
// wrap point rather than at the end of its block. A block that is not laid out in several
// lines is one row.
template <class Visit>
void for_each_display_row(const QPlainTextEdit& widget, Visit visit) {
    QTextDocument* doc = widget.document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    // Laying out a block costs tens of microseconds; a block that cannot reach the right
    // edge even if every character were the font's widest is one row without it. Only
    // characters the editor's CJK face draws itself are trusted to that width.
    const qreal widest = QFontMetricsF(widget.font()).maxWidth();
    // One widest character is held back as slack. With a viewport of 800, a margin of 4 and a
    // widest character of 20, room is 772: 38 characters (760) skip the layout, 39 (780) do not.
    const qreal room = widget.viewport()->width() - 2 * doc->documentMargin() - widest;
    auto surely_one_row = [&](QStringView text) {
        if (text.size() * widest > room) return false;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            // A tab fails this test, as its advance may exceed the widest character; so do
            // surrogates. Such a block takes the slower path through the layout.
            if (!((c >= 0x20 && c < 0x7F) || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF)))
                return false;
        }
        return true;
    };
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const bool laid_out = block.layout() && block.layout()->lineCount() > 0;
        if (!laid_out && surely_one_row(text)) {
            if (!visit(block.position(), QStringView(text), false)) return;
            continue;
        }
        if (layout) layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        const int n = lines ? lines->lineCount() : 0;
        // n is 0 when the block has no layout or no lines; it still counts as one row, so that
        // rows never drop a block.
        if (n <= 1) {
            if (!visit(block.position(), QStringView(text), false)) return;
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const QTextLine line = lines->lineAt(i);
            // textStart counts from the block's start. A block at 10 whose lines start at 0 and 7
            // gives the positions 10 (soft) and 17 (not soft).
            if (!visit(block.position() + line.textStart(),
                       QStringView(text).mid(line.textStart(), line.textLength()), i + 1 < n))
                return;
        }
    }
}

// UTF-16 units of the widget character at position i.
qsizetype units_at(QStringView text, qsizetype i) {
    // Needs i below text.size(). A surrogate without its partner counts as one unit.
    return QChar::isHighSurrogate(text[i].unicode()) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())
               ? 2
               : 1;
}

// The widget character that holds a byte offset: its position and the offset of its first
// byte; at or past the end, the end.
struct CharAt {
    qsizetype pos;
    std::size_t byte;
};

// byte is measured again from the prefix because pos alone does not tell whether offset fell
// inside a character: it did when byte is less than offset and pos is not the end.
CharAt char_at(QStringView text, std::size_t offset) {
    const qsizetype pos = codec().position_of_offset(text, offset);
    return {pos, codec().encoded_length(text.left(pos))};
}

}  // namespace

void PlainTextEditorAdapter::set_change_handler(std::function<void()> handler) {
    // The connection belongs to the document the widget has now, and calling this again adds a
    // handler without removing the earlier one.
    QObject::connect(m_widget.document(), &QTextDocument::contentsChange, &m_widget,
                     [handler = std::move(handler)](int, int removed, int added) {
                         if (removed || added) handler();
                     });
}

void PlainTextEditorAdapter::set_menu_keys(QList<QKeySequence> keys) {
    if (auto* memo = qobject_cast<SourceMemo*>(&m_widget)) memo->set_menu_keys(std::move(keys));
}

Bytes PlainTextEditorAdapter::text() const { return codec().encode(m_widget.document()->toRawText()); }

ByteLines PlainTextEditorAdapter::rows() const {
    if (!word_wrap()) return lines();
    RowWriter rows;
    bool first = true;
    bool soft_before = false;
    for_each_display_row(m_widget, [&](int, QStringView row, bool soft) {
        // A row is ended only when the next one arrives, so the last row gets no break;
        // soft_before carries how the previous row ended.
        if (!first) rows.end_row(soft_before);
        first = false;
        rows.text() += codec().encode(row);
        soft_before = soft;
        return true;
    });
    ByteLines out;
    std::move(rows).into(out);
    return out;
}

RowIndex PlainTextEditorAdapter::row_count() const {
    const QTextDocument* doc = m_widget.document();
    // A block's length includes its separator, so 1 means empty. "a", "b" and a final line break
    // make three blocks but two rows, and an empty document has none; the wrapped count below
    // follows the same rule.
    if (!word_wrap()) return doc->blockCount() - (doc->lastBlock().length() == 1 ? 1 : 0);
    RowIndex n = 0;
    bool last_empty = true;
    for_each_display_row(m_widget, [&](int, QStringView row, bool) {
        ++n;
        last_empty = row.isEmpty();
        return true;
    });
    return last_empty ? n - 1 : n;
}

std::size_t PlainTextEditorAdapter::row_start(RowIndex i) const {
    if (i <= 0) return 0;
    const QTextDocument* doc = m_widget.document();
    const QString raw = doc->toRawText();
    // Stays at the end of the text when i is past the last row, so the result is then the full
    // encoded length.
    qsizetype position = raw.size();
    if (!word_wrap()) {
        if (i < doc->blockCount()) position = doc->findBlockByNumber(static_cast<int>(i)).position();
    } else {
        RowIndex k = 0;
        for_each_display_row(m_widget, [&](int start, QStringView, bool) {
            // Skips i rows, then stops the walk: for i = 2 the calls see k as 0, 1 and 2, and the
            // third one records its start.
            if (k++ < i) return true;
            position = start;
            return false;
        });
    }
    return codec().encoded_length(QStringView(raw).left(position));
}

void PlainTextEditorAdapter::load_text(BytesView bytes) {
    // Equal bytes leave the widget's text alone, so the change handler does not run and the caret
    // stays where it was.
    if (text() == bytes) {
        // The same bytes again are still a new document: no undo reaches the old one.
        m_widget.document()->clearUndoRedoStacks();
        return;
    }
    // setPlainText drops the undo history too, so both paths end without one.
    m_widget.setPlainText(codec().decode(bytes));
}

// Unlike load_text this can be undone: the edit block makes removal and insertion one step. The
// caret goes to the start afterwards.
void PlainTextEditorAdapter::replace_text(BytesView bytes) {
    QTextCursor c(m_widget.document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(codec().decode(bytes));
    c.endEditBlock();
    c.movePosition(QTextCursor::Start);
    m_widget.setTextCursor(c);
}

ByteSelection PlainTextEditorAdapter::selection() const {
    const QTextCursor c = m_widget.textCursor();
    const QString raw = m_widget.document()->toRawText();
    const QStringView view(raw);
    // Qt orders selectionStart before selectionEnd, so the side the caret is on is lost. Without a
    // selection the length is 0 and start is the caret.
    const std::size_t start = codec().encoded_length(view.left(c.selectionStart()));
    const std::size_t length =
        codec().encoded_length(view.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
    return {start, length};
}

void PlainTextEditorAdapter::set_selection(ByteSelection s) {
    const QString raw = m_widget.document()->toRawText();
    const auto from = codec().position_of_offset(raw, s.start);
    const auto to = codec().position_of_offset(raw, s.start + s.length);
    QTextCursor c(m_widget.document());
    c.setPosition(static_cast<int>(from));
    // The caret ends up behind the selection. max stops it from running backwards should to fall
    // below from, as when start + length wraps around.
    c.setPosition(static_cast<int>(std::max(from, to)), QTextCursor::KeepAnchor);
    m_widget.setTextCursor(c);
}

void PlainTextEditorAdapter::replace_selection(BytesView bytes) {
    QTextCursor c = m_widget.textCursor();
    c.insertText(codec().decode(bytes));
    // textCursor() gave a copy; setting it back puts the widget's caret behind the inserted text.
    m_widget.setTextCursor(c);
}

Bytes PlainTextEditorAdapter::selected_text() const {
    const ByteSelection s = selection();
    // Relies on encoded_length, which selection() counts with, agreeing with encode about the size
    // of the text.
    return text().substr(s.start, s.length);
}

// Widens the range to whole characters and puts the uncovered bytes back around the new ones. In a
// text of two-byte characters, start 1 and length 2 give first {0, 0} and last {1, 2}: one byte is
// kept on each side and positions 0 to 2 are replaced.
void PlainTextEditorAdapter::replace_range(ByteSelection range, BytesView bytes, UndoStep step) {
    const QString raw = m_widget.document()->toRawText();
    const QStringView view(raw);
    const std::size_t end = range.start + range.length;
    const CharAt first = char_at(view, range.start);
    CharAt last = char_at(view, end);
    // Bytes of the characters at either edge that lie outside the range stay as they were.
    Bytes joined;
    if (first.byte < range.start)
        joined = codec().encode(view.mid(first.pos, units_at(view, first.pos)))
                     .substr(0, range.start - first.byte);
    joined.append(bytes);
    // An end on a character boundary has last.byte equal to end and keeps nothing; an end past the
    // text has no character to keep.
    if (last.byte < end && last.pos < view.size()) {
        const qsizetype n = units_at(view, last.pos);
        joined.append(codec().encode(view.mid(last.pos, n)).substr(end - last.byte));
        last.pos += n;
    }
    QTextCursor c(m_widget.document());
    c.setPosition(static_cast<int>(first.pos));
    c.setPosition(static_cast<int>(std::max(first.pos, last.pos)), QTextCursor::KeepAnchor);
    // Joining makes one undo take back this edit together with the one before it.
    if (step == UndoStep::JoinPrevious)
        c.joinPreviousEditBlock();
    else
        c.beginEditBlock();
    // Decoded in one piece, so that a kept half of a character is read next to its new neighbour.
    c.insertText(codec().decode(joined));
    c.endEditBlock();
    m_widget.setTextCursor(c);
}

bool PlainTextEditorAdapter::can_undo() const { return m_widget.document()->isUndoAvailable(); }

void PlainTextEditorAdapter::undo() { m_widget.undo(); }
void PlainTextEditorAdapter::cut_to_clipboard() { m_widget.cut(); }
void PlainTextEditorAdapter::copy_to_clipboard() { m_widget.copy(); }
void PlainTextEditorAdapter::paste_from_clipboard() { m_widget.paste(); }
void PlainTextEditorAdapter::select_all() { m_widget.selectAll(); }

bool PlainTextEditorAdapter::word_wrap() const {
    return m_widget.lineWrapMode() != QPlainTextEdit::NoWrap;
}

void PlainTextEditorAdapter::set_word_wrap(bool on) {
    m_widget.setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void PlainTextEditorAdapter::set_scroll_bars(ScrollBars bars) {
    // With the vertical bar on in both modes, the viewport does not narrow, and rows do not wrap
    // anew, when the text outgrows the window.
    m_widget.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_widget.setHorizontalScrollBarPolicy(bars == ScrollBars::Both ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAlwaysOff);
}

void PlainTextEditorAdapter::set_font(const QFont& font) { m_widget.setFont(font); }

int PlainTextEditorAdapter::width() const { return m_widget.width(); }

void PlainTextEditorAdapter::ensure_caret_visible() { m_widget.ensureCursorVisible(); }

void PlainTextEditorAdapter::set_focus() {
    // Keys reach the editor only while its window is active, so focus alone would not do.
    m_widget.activateWindow();
    m_widget.setFocus(Qt::OtherFocusReason);
}

QRect PlainTextEditorAdapter::caret_rect() const { return m_widget.cursorRect(); }

QPoint PlainTextEditorAdapter::point_of(std::size_t offset) const {
    const QString raw = m_widget.document()->toRawText();
    // A cursor of its own leaves the user's caret and selection untouched.
    QTextCursor c(m_widget.document());
    c.setPosition(static_cast<int>(codec().position_of_offset(raw, offset)));
    return m_widget.cursorRect(c).topLeft();
}

QPoint PlainTextEditorAdapter::screen_point_of(std::size_t offset) const {
    // cursorRect is in viewport coordinates; mapping from the widget itself would miss the offset
    // of its frame.
    return m_widget.viewport()->mapToGlobal(point_of(offset));
}

QRect PlainTextEditorAdapter::screen_geometry() const {
    const QScreen* screen = m_widget.screen();
    return screen ? screen->geometry() : QRect();
}

int PlainTextEditorAdapter::window_text_height() const {
    // Measures in the window's font, which set_font does not change when the editor is a child
    // widget.
    return QFontMetrics(m_widget.window()->font()).size(0, QStringLiteral("0")).height();
}

QWidget& PlainTextEditorAdapter::widget() const { return m_widget; }

}  // namespace kelpo
