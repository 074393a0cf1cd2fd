/*
 * Answers accessibility queries about the editor by translating between two ways of counting: byte
 * offsets in the document, and positions in its Unicode text. Queries turn an offset into a
 * position with position_of; requests turn a position into an offset with offset_of and then
 * change the document's selection. Both work from the start of the text, so a call costs more the
 * further in it reaches. Nothing is cached here, so answers follow the document as it is now.
 */
#include "editor/source_memo_accessible.h"

#include <QScrollBar>

#include "editor/display_codec.h"
#include "editor/source_memo_view.h"
#include "text/gbk/gbk.h"

namespace kelpo {

SourceMemoAccessible::SourceMemoAccessible(SourceMemoView* view)
    : QAccessibleWidget(view, QAccessible::EditableText) {}

// Null for any other object lets Qt go on to its other factories.
QAccessibleInterface* SourceMemoAccessible::create(const QString&, QObject* object) {
    if (auto* view = qobject_cast<SourceMemoView*>(object)) return new SourceMemoAccessible(view);
    return nullptr;
}

// The cast holds because the constructor takes nothing but a SourceMemoView.
SourceMemoView& SourceMemoAccessible::view() const { return *static_cast<SourceMemoView*>(widget()); }

// The text interface is a second base at its own address, so the void pointer must be made from
// that base and not from this.
void* SourceMemoAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString SourceMemoAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) return DisplayCodec::instance().to_unicode(view().document().text());
    return QAccessibleWidget::text(t);
}

QAccessible::State SourceMemoAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// Converts everything before the offset and counts UTF-16 units, so a character made of a
// surrogate pair takes two positions.
int SourceMemoAccessible::position_of(std::size_t offset) const {
    const Document& doc = view().document();
    return static_cast<int>(
        DisplayCodec::instance().to_unicode(doc.read({0, std::min(offset, doc.size())})).size());
}

std::size_t SourceMemoAccessible::offset_of(int position) const {
    const Document& doc = view().document();
    const DisplayCodec& codec = DisplayCodec::instance();
    std::size_t at = 0;
    // Each character gives as many text units as to_unicode makes of it.
    for (int left = position; left > 0 && at < doc.size();) {
        const std::size_t next = doc.next_char(at);
        const int units = codec.unicode_length(doc.read({at, next}));
        // A position inside a character falls back to its start: with left 1 and units 2, the walk
        // stops before it.
        if (units > left) break;
        left -= units;
        at = next;
    }
    return at;
}

void SourceMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    const Selection s = view().document().selection();
    if (selectionIndex != 0 || s.anchor == s.caret) return;
    *startOffset = position_of(std::min(s.anchor, s.caret));
    *endOffset = position_of(std::max(s.anchor, s.caret));
}

int SourceMemoAccessible::selectionCount() const {
    const Selection s = view().document().selection();
    return s.anchor == s.caret ? 0 : 1;
}

void SourceMemoAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void SourceMemoAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0) return;
    // The selection collapses onto the caret, which stays where it is.
    const std::size_t caret = view().document().selection().caret;
    view().document().set_selection({caret, caret});
    view().viewport()->update();
}

void SourceMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // The start becomes the anchor and the end the caret, so a start after the end selects
    // backwards.
    view().document().set_selection({offset_of(startOffset), offset_of(endOffset)});
    view().viewport()->update();
}

int SourceMemoAccessible::cursorPosition() const { return position_of(view().document().selection().caret); }

void SourceMemoAccessible::setCursorPosition(int position) {
    const std::size_t at = offset_of(position);
    view().document().set_selection({at, at});
    view().ensure_caret_visible();
}

QString SourceMemoAccessible::text(int startOffset, int endOffset) const {
    const std::size_t from = offset_of(startOffset), to = offset_of(endOffset);
    // A reversed range reads as empty.
    return DisplayCodec::instance().to_unicode(view().document().read({from, std::max(from, to)}));
}

int SourceMemoAccessible::characterCount() const { return position_of(view().document().size()); }

QRect SourceMemoAccessible::characterRect(int offset) const {
    // point_of answers in viewport coordinates, which are mapped to the screen below. The width is
    // that of a hex box, whatever the character.
    const QPoint at = view().point_of(offset_of(offset));
    const QRect local(
        at, QSize(static_cast<int>(view().advances().box_width()), view().advances().line_height()));
    return QRect(view().viewport()->mapToGlobal(local.topLeft()), local.size());
}

int SourceMemoAccessible::offsetAtPoint(const QPoint& point) const {
    return position_of(view().offset_at(view().viewport()->mapFromGlobal(point)));
}

void SourceMemoAccessible::scrollToSubstring(int startIndex, int) { setCursorPosition(startIndex); }

QString SourceMemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

}  // namespace kelpo
