// The view's editing: keys, mouse, input methods, the clipboard and the right-click menu.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "editor/display_codec.h"
#include "editor/dropped_file.h"
#include "editor/source_memo_view.h"
#include "text/gbk/word_bounds.h"

namespace kelpo {

namespace {

// Text an input method may see around the caret: at most this many bytes either side.
constexpr std::size_t kSurroundingBytes = 512;

}  // namespace

// Compares the key with its modifiers held against each shortcut given to set_menu_keys. Only an
// exact match counts, so the first chord of a longer sequence is not taken for the menu's.
bool SourceMemoView::is_menu_key(const QKeyEvent* e) const {
    const QKeySequence pressed(e->keyCombination());
    for (const auto& k : m_menu_keys)
        if (k.matches(pressed) == QKeySequence::ExactMatch) return true;
    return false;
}

// Tells event() which keys the view claims from shortcuts. The editing and movement keys count
// with Ctrl or Shift held but not with Alt; other keys count only when they would type a printable
// character.
bool SourceMemoView::handles_key(const QKeyEvent* e) const {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Insert: return !(mods & Qt::AltModifier);
        default: break;
    }
    // Shift is already masked out of mods, so a capital letter passes here, while Ctrl with a
    // letter does not and stays free for shortcuts.
    return mods == Qt::NoModifier && !e->text().isEmpty() && e->text()[0].unicode() >= 0x20;
}

bool SourceMemoView::event(QEvent* e) {
    // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key arrive
    // as an ordinary KeyPress. The menu's keys are tested first, so a key such as Ctrl+Z goes to
    // the menu when both could take it.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Left unaccepted, the override lets the window's shortcut run instead of the view.
        if (is_menu_key(k)) {
            e->ignore();
            return true;
        }
        if (handles_key(k) || k->matches(QKeySequence::Redo) || k->matches(QKeySequence::Undo) ||
            k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
            k->matches(QKeySequence::Paste) || k->matches(QKeySequence::SelectAll)) {
            e->accept();
            return true;
        }
    }
    // The base class would use Tab to move the focus before keyPressEvent saw it, so it is caught
    // here. With Ctrl or Alt held it still takes the base class's route.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab &&
        !(static_cast<QKeyEvent*>(e)->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        keyPressEvent(static_cast<QKeyEvent*>(e));  // Tab types a tab, never moves the focus
        return true;
    }
    return QAbstractScrollArea::event(e);
}

// Tries movement first, then the standard commands, then the erasing and typing keys, and last the
// key's text. A key that nothing takes is ignored, so that Qt offers it to the parent widget.
void SourceMemoView::keyPressEvent(QKeyEvent* e) {
    if (move_by_key(e)) return;
    // The keypad flag is dropped so that the exact comparisons with ControlModifier below also
    // hold for keys on the numeric keypad.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->matches(QKeySequence::Undo)) return undo();
    if (e->matches(QKeySequence::Redo) || (e->key() == Qt::Key_Y && mods == Qt::ControlModifier))
        return redo();
    if (e->matches(QKeySequence::Copy)) return copy();
    if (e->matches(QKeySequence::Cut)) return cut();
    if (e->matches(QKeySequence::Paste)) return paste();
    if (e->matches(QKeySequence::SelectAll)) return select_all();
    if (mods & Qt::AltModifier) return e->ignore();  // a key with Alt held never types
    switch (e->key()) {
        case Qt::Key_Backspace:
            // Shift makes no difference to Backspace. Combinations other than plain, Shift or Ctrl
            // alone leave the switch and end up ignored, since Backspace's text is a control
            // character.
            if (!(mods & ~Qt::ShiftModifier)) return erase_backward();
            if (mods == Qt::ControlModifier) return erase_word_backward();
            break;
        case Qt::Key_Delete:
            if (!(mods & ~Qt::ShiftModifier)) return erase_forward();
            if (mods == Qt::ControlModifier) return erase_word_forward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(mods & Qt::ControlModifier)) return type_bytes(kCrLf);
            break;
        case Qt::Key_Tab:
            if (!(mods & Qt::ControlModifier)) return type_bytes("\t");
            break;
        default: break;
    }
    const QString text = e->text();
    // Control characters below 0x20 and 0x7F, the text of the Delete key, must not get into the
    // document as typed text.
    if (!(mods & Qt::ControlModifier) && !text.isEmpty() && text[0].unicode() >= 0x20 &&
        text[0].unicode() != 0x7F) {
        const Bytes bytes = DisplayCodec::instance().to_gbk(text);
        // When the conversion to GBK yields no bytes there is nothing to insert, and the selection
        // must not be erased for it, so the key falls through to ignore().
        if (!bytes.empty()) return type_bytes(bytes);
    }
    e->ignore();
}

// Returns true when the key was used up, which includes Insert and Shift+Delete as clipboard keys.
// False hands the key back to keyPressEvent, which tries its other meanings.
bool SourceMemoView::move_by_key(const QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods & Qt::AltModifier) return false;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const Selection s = m_doc.selection();
    const std::size_t caret = s.caret;
    // Lines not yet measured count as one row each, so the lines around the caret are measured
    // before its row number is taken. Row numbers read before this call could be out of date after
    // it.
    measure_near(caret);
    const std::size_t lo = std::min(s.anchor, s.caret), hi = std::max(s.anchor, s.caret);
    const std::size_t row = m_layout.row_of(caret);
    const std::size_t last_row = m_layout.row_count() - 1;
    // Moves to row r at the remembered column. The first vertical move stores the caret's x and
    // later ones reuse it: from x 200 through a row only 50 pixels wide, the caret returns to 200
    // on the next long row.
    auto to_row = [&](std::size_t r) {
        if (m_goal_x < 0) m_goal_x = x_in_row(row, caret);
        move_caret(offset_in_row(r, m_goal_x), shift, true);
    };
    // A page is one row less than fits, so one row stays in sight: 30 visible rows move by 29. In
    // a very low viewport the step is still at least 1.
    const auto page = static_cast<std::size_t>(std::max(1, visible_rows() - 1));
    switch (e->key()) {
        case Qt::Key_Left:
            // Without Shift, a selection collapses to its lower end instead of the caret stepping
            // one character; Right does the same with the upper end.
            if (ctrl) move_caret(word_left(caret), shift);
            else if (lo != hi && !shift) move_caret(lo, false);
            else move_caret(m_doc.prev_char(caret), shift);
            return true;
        case Qt::Key_Right:
            if (ctrl) move_caret(word_right(caret), shift);
            else if (lo != hi && !shift) move_caret(hi, false);
            else move_caret(m_doc.next_char(caret), shift);
            return true;
        case Qt::Key_Up:
            if (ctrl) return false;
            // On the first row the caret stays where it is, but the call still collapses a
            // selection when Shift is not held. Down does the same on the last row.
            if (row > 0) to_row(row - 1);
            else move_caret(caret, shift, true);
            return true;
        case Qt::Key_Down:
            if (ctrl) return false;
            if (row < last_row) to_row(row + 1);
            else move_caret(caret, shift, true);
            return true;
        // Home and End work on the display row, so in a wrapped line they stop at the wrap and not
        // at the hard line's ends. With Ctrl they go to the ends of the document.
        case Qt::Key_Home: move_caret(ctrl ? 0 : m_layout.row_start(row), shift); return true;
        case Qt::Key_End: move_caret(ctrl ? m_doc.size() : m_layout.row_end(row), shift); return true;
        case Qt::Key_PageUp:
            // The view scrolls by a page before the caret moves by one, so the caret keeps its
            // height on screen where the scroll range allows it.
            verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(page));
            // Row numbers are unsigned, so the comparison comes before the subtraction: from row
            // 10 with a page of 29 the target is row 0, not a wrapped-around number.
            to_row(row > page ? row - page : 0);
            return true;
        case Qt::Key_PageDown:
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(page));
            to_row(std::min(last_row, row + page));
            return true;
        case Qt::Key_Insert:
            if (ctrl && !shift) copy();
            else if (shift && !ctrl) paste();
            else return false;
            return true;
        case Qt::Key_Delete:
            // Only Shift+Delete without Ctrl cuts. Every other Delete goes back to keyPressEvent,
            // which erases.
            if (!shift || ctrl) return false;
            cut();
            return true;
        default: return false;
    }
}

// The common path for caret moves. With extend the anchor stays: anchor 10 and caret 20 moved to
// 19 select 10 to 19. Without it both ends land on offset and the selection is gone.
void SourceMemoView::move_caret(std::size_t offset, bool extend, bool keep_goal) {
    close_open_step();
    // An offset past the end is clamped, and one inside a multi-byte character is pulled back to
    // its start, so an edit at the caret cannot split a character.
    offset = m_doc.char_start(std::min(offset, m_doc.size()));
    const Selection s = m_doc.selection();
    m_doc.set_selection({extend ? s.anchor : offset, offset});
    // Moving the caret ends the run of typing, so what is typed next at the new place is undone on
    // its own.
    m_doc.end_typing();
    if (!keep_goal) m_goal_x = -1;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::TextCaretMoved);
        QAccessible::updateAccessibility(&event);
    }
    ensure_caret_visible();
    restart_blink();
    // Only an extended selection is offered. A plain move leaves the X selection as it was, which
    // lets the user select text, click elsewhere and paste it with the middle button.
    if (extend) offer_x_selection();
}

// The word keys read at most this far from the caret: a longer run stops there.
constexpr std::size_t kWordReach = 64 * 1024;
// Bytes past the reach that tell a four-byte form or a CR LF cut at its end.
constexpr std::size_t kFormReach = 3;

// Reads forward from offset only, so word_end works from index 0 and its result is relative to
// offset. The extra three bytes keep a form that starts just before the reach whole.
std::size_t SourceMemoView::word_right(std::size_t offset) const {
    const std::size_t end = std::min(m_doc.size(), offset + kWordReach + kFormReach);
    return offset + word_end(m_doc.read({offset, end}), 0);
}

std::size_t SourceMemoView::word_left(std::size_t offset) const {
    // Stepping back a fixed distance may land inside a character, so the start is moved to a
    // boundary. For offset 100000 the read begins at 34464 or just before it, and offset - from is
    // the caret's index in what was read.
    const std::size_t from = m_doc.char_start(offset > kWordReach ? offset - kWordReach : 0);
    return from + word_start(m_doc.read({from, offset}), offset - from);
}

void SourceMemoView::select_word_at(std::size_t offset) {
    const std::size_t n = m_doc.size();
    if (n == 0) return;
    offset = m_doc.char_start(std::min(offset, n));
    // At the end of the text there is no character under the offset, so the word of the last
    // character is taken.
    if (offset == n) offset = m_doc.prev_char(offset);
    const std::size_t from = m_doc.char_start(offset > kWordReach ? offset - kWordReach : 0);
    const auto [start, end] =
        word_at(m_doc.read({from, std::min(n, offset + kWordReach + kFormReach)}), offset - from);
    // The first call sets the anchor at the word's start and the second extends to its end. In the
    // other order the caret would end up before the word.
    move_caret(from + start, false);
    move_caret(from + end, true);
}

void SourceMemoView::close_open_step() {
    if (!m_step_open) return;
    m_step_open = false;
    m_doc.end_group();
}

// Opens at most one group: a second call while one is open does nothing, so begin_group and
// end_group stay paired. Edits through edit_range close the group first, so replacements meant to
// join must go to the document directly.
void SourceMemoView::keep_step_open() {
    if (m_step_open) return;
    m_doc.begin_group();
    m_step_open = true;
}

void SourceMemoView::edit_selection(BytesView bytes, bool typed) {
    const Selection s = m_doc.selection();
    // The anchor may lie after the caret, so the ends are sorted: anchor 20 and caret 5 give the
    // range 5 to 20.
    edit_range({std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)}, bytes, typed);
}

// The view's typing, erasing, pasting and dropping all pass through here. The open step is closed
// even when there turns out to be nothing to change.
void SourceMemoView::edit_range(ByteRange r, BytesView bytes, bool typed) {
    close_open_step();
    if (r.size() == 0 && bytes.empty()) return;
    // An edit that would exceed the capacity is refused whole with a beep, never cut to fit. The
    // removed bytes count in its favour: with 100 bytes held and a capacity of 110, replacing 20
    // by 30 fits.
    if (!fits(r.size(), bytes.size())) return QApplication::beep();
    // A typed edit passes the time along so that the document can join it to the typing before it;
    // replace does not take part in that.
    if (typed) m_doc.type(r, bytes, now_ms());
    else m_doc.replace(r, bytes);
    m_goal_x = -1;
    ensure_caret_visible();
}

void SourceMemoView::type_bytes(BytesView bytes) { edit_selection(bytes, true); }

// A selection is erased as a whole. Otherwise the range runs from the previous character boundary
// to the caret, so both bytes of a two-byte character go together. At the start of the text
// nothing happens.
void SourceMemoView::erase_backward() {
    const Selection s = m_doc.selection();
    if (s.anchor != s.caret) return edit_selection({}, true);
    if (s.caret > 0) edit_range({m_doc.prev_char(s.caret), s.caret}, {}, true);
}

void SourceMemoView::erase_forward() {
    const Selection s = m_doc.selection();
    if (s.anchor != s.caret) return edit_selection({}, true);
    if (s.caret < m_doc.size()) edit_range({s.caret, m_doc.next_char(s.caret)}, {}, true);
}

void SourceMemoView::erase_word_backward() {
    const Selection s = m_doc.selection();
    if (s.anchor != s.caret) return edit_selection({}, false);
    // Passed as not typed, so erasing a word is kept apart from the typing around it. When no word
    // lies before the caret the range is empty and edit_range does nothing.
    edit_range({word_left(s.caret), s.caret}, {}, false);
}

void SourceMemoView::erase_word_forward() {
    const Selection s = m_doc.selection();
    if (s.anchor != s.caret) return edit_selection({}, false);
    edit_range({s.caret, word_right(s.caret)}, {}, false);
}

void SourceMemoView::select_line_at(std::size_t offset) {
    // These are the document's rows, the hard lines, unlike the display rows of m_layout. The line
    // ends where the next begins, which takes in its line break; the last line ends with the text.
    const std::size_t row = m_doc.row_of(std::min(offset, m_doc.size()));
    const std::size_t end = row + 1 < m_doc.row_count() ? m_doc.row_start(row + 1) : m_doc.size();
    move_caret(m_doc.row_start(row), false);
    move_caret(end, true);
}

void SourceMemoView::delete_selection() { edit_selection({}, false); }

void SourceMemoView::undo() {
    // The open group and the run of typing are both ended before the document steps back, so undo
    // meets only finished steps.
    close_open_step();
    m_doc.end_typing();
    if (!m_doc.undo()) return;
    ensure_caret_visible();
    viewport()->update();  // the selection comes back after the edits are told
}

void SourceMemoView::redo() {
    close_open_step();
    m_doc.end_typing();
    if (!m_doc.redo()) return;
    ensure_caret_visible();
    viewport()->update();
}

void SourceMemoView::select_all() {
    close_open_step();
    // Sets the selection directly and not through move_caret, which would scroll the view to the
    // caret at the end of the text.
    m_doc.set_selection({0, m_doc.size()});
    m_doc.end_typing();
    offer_x_selection();
    viewport()->update();
}

void SourceMemoView::copy() const {
    const Selection s = m_doc.selection();
    if (s.anchor == s.caret) return;
    // The text is made when someone pastes it, from the bytes as they are now.
    const TextSnapshot bytes = m_doc.snapshot({std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)});
    // The clipboard takes ownership of the object. It holds a snapshot, so later edits do not
    // change what gets pasted.
    QApplication::clipboard()->setMimeData(new SelectionMime(bytes));
}

void SourceMemoView::cut() {
    const Selection s = m_doc.selection();
    if (s.anchor == s.caret) return;
    // The copy must come first, since deleting leaves no selection to copy.
    copy();
    delete_selection();
}

Bytes SourceMemoView::bytes_of(const QMimeData& data) {
    // Kelpo's own copy: straight from its pieces, which hold no zero byte.
    if (const auto* own = qobject_cast<const SelectionMime*>(&data)) return own->bytes().bytes();
    Bytes bytes;
    // The private format is preferred to text because it carries the exact bytes, with no
    // conversion through Unicode.
    if (data.hasFormat(kBytesMime)) {
        const QByteArray raw = data.data(kBytesMime);
        // The length is given explicitly because the data may contain zero bytes, where a plain C
        // string would stop. The bytes 41 00 42 are read in full and become 41 42 once the zero is
        // erased.
        bytes.assign(raw.constData(), static_cast<std::size_t>(raw.size()));
    } else if (data.hasText()) {
        bytes = DisplayCodec::instance().to_gbk(data.text());
    }
    std::erase(bytes, '\0');
    return bytes;
}

void SourceMemoView::paste() {
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (!clip) return;
    const Bytes bytes = bytes_of(*clip);
    // Clipboard content that gives no bytes, such as a picture, leaves the selection in place
    // instead of erasing it.
    if (!bytes.empty()) edit_selection(bytes, false);
}

void SourceMemoView::offer_x_selection() const {
    QClipboard* clipboard = QApplication::clipboard();
    // The selection pasted with the middle button exists on X11 and similar systems; elsewhere
    // this returns at once. An empty selection also returns, leaving what was offered before.
    if (!clipboard->supportsSelection()) return;
    const Selection s = m_doc.selection();
    if (s.anchor == s.caret) return;
    const TextSnapshot bytes = m_doc.snapshot({std::min(s.anchor, s.caret), std::max(s.anchor, s.caret)});
    clipboard->setMimeData(new SelectionMime(bytes), QClipboard::Selection);
}

QMenu* SourceMemoView::create_context_menu() {
    auto* menu = new QMenu(this);
    const Selection s = m_doc.selection();
    const bool selected = s.anchor != s.caret;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // The guard is looked up when the command is chosen, not when the menu is built. The enabled
    // states are fixed at building time, so the menu has to be made anew for each use.
    auto add = [&](const QString& caption, bool enabled, std::function<void()> command) {
        QAction* a = menu->addAction(caption, this, [this, command = std::move(command)] {
            if (m_command_guard) m_command_guard(command);
            else command();
        });
        a->setEnabled(enabled);
    };
    add(QStringLiteral("撤销"), m_doc.can_undo(), [this] { undo(); });
    menu->addSeparator();
    add(QStringLiteral("剪切"), selected, [this] { cut(); });
    add(QStringLiteral("复制"), selected, [this] { copy(); });
    // Checks only which formats are on offer, without fetching and converting the content just to
    // open a menu.
    add(QStringLiteral("粘贴"), clip && (clip->hasText() || clip->hasFormat(kBytesMime)),
        [this] { paste(); });
    add(QStringLiteral("删除"), selected, [this] { delete_selection(); });
    menu->addSeparator();
    add(QStringLiteral("全选"), m_doc.size() > 0, [this] { select_all(); });
    return menu;
}

void SourceMemoView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = create_context_menu();
    // popup() returns while the menu is still open, so the menu cannot be deleted here and deletes
    // itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void SourceMemoView::mousePressEvent(QMouseEvent* e) {
    const std::size_t at = offset_at(e->position().toPoint());
    // A third click soon after a double-click, where it was, takes the whole hard line.
    if (e->button() == Qt::LeftButton && m_double_clicked.isValid() &&
        m_double_clicked.elapsed() < QApplication::doubleClickInterval() &&
        (e->position().toPoint() - m_double_click_at).manhattanLength() < QApplication::startDragDistance()) {
        // Forgets the double-click, so one more press at this place counts as an ordinary click.
        m_double_clicked.invalidate();
        select_line_at(at);
        offer_x_selection();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        move_caret(at, e->modifiers() & Qt::ShiftModifier);
    } else if (e->button() == Qt::MiddleButton) {
        const QMimeData* selected = QApplication::clipboard()->mimeData(QClipboard::Selection);
        if (!selected) return;
        // Collapses the selection at the click, so the paste inserts there and replaces nothing.
        // Since it does not extend, it offers no new X selection, and the data behind selected is
        // not replaced before it is read.
        move_caret(at, false);
        const Bytes bytes = bytes_of(*selected);
        if (!bytes.empty()) edit_selection(bytes, false);
    }
}

Bytes SourceMemoView::dropped_bytes(const QMimeData& data) {
    if (dropped_file(&data)) return {};
    Bytes bytes = bytes_of(data);
    // Links that come without text are inserted as their addresses, one to a line.
    if (bytes.empty() && data.hasUrls()) {
        QStringList names;
        for (const QUrl& url : data.urls()) names << url.toString();
        bytes = DisplayCodec::instance().to_gbk(names.join(QChar(u'\n')));
    }
    return bytes;
}

void SourceMemoView::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void SourceMemoView::dragMoveEvent(QDragMoveEvent* e) {
    // Uses the same conversion as dropEvent, so the cursor shows a drop as possible only when it
    // would have bytes to insert.
    if (dropped_bytes(*e->mimeData()).empty()) e->ignore();
    else e->acceptProposedAction();
}

void SourceMemoView::dropEvent(QDropEvent* e) {
    const Bytes bytes = dropped_bytes(*e->mimeData());
    if (bytes.empty()) {
        e->ignore();
        return;
    }
    // The caret goes to the drop point with no selection, so the dropped text is inserted there
    // and an earlier selection is not overwritten.
    move_caret(offset_at(e->position().toPoint()), false);
    edit_selection(bytes, false);
    e->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

void SourceMemoView::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragging || !(e->buttons() & Qt::LeftButton)) return;
    // The position is kept because a mouse held still sends no more move events, while the timer
    // still needs to know where it is.
    m_drag_at = e->position().toPoint();
    move_caret(offset_at(m_drag_at), true);
    // Held beyond an edge, the selection goes on growing (and the view scrolling) on a timer,
    // the faster the farther out.
    constexpr int kDragScrollMs = 50;
    if (viewport()->rect().contains(m_drag_at)) m_drag_scroll.stop();
    else if (!m_drag_scroll.isActive()) m_drag_scroll.start(kDragScrollMs, this);
}

void SourceMemoView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_dragging = false;
    m_drag_scroll.stop();
}

void SourceMemoView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    select_word_at(offset_at(e->position().toPoint()));
    offer_x_selection();
    // Starts the time and notes the place that mousePressEvent compares a third click with.
    m_double_clicked.start();
    m_double_click_at = e->position().toPoint();
}

void SourceMemoView::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    const DisplayCodec& codec = DisplayCodec::instance();
    if (e->replacementLength() > 0 || e->replacementStart() != 0) {
        // The commit replaces text around the caret, counted in units of the text the
        // input method was given.
        std::size_t from = m_doc.selection().caret;
        // A negative start counts back from the caret. Each step takes a whole character and
        // subtracts its Unicode length: a start of -2 over two Chinese characters of one unit each
        // moves back four GBK bytes. A character longer than what is left is still taken whole.
        for (int left = -e->replacementStart(); left > 0 && from > 0;) {
            const std::size_t before = m_doc.prev_char(from);
            left -= codec.unicode_length(m_doc.read({before, from}));
            from = before;
        }
        for (int right = e->replacementStart(); right > 0 && from < m_doc.size();) {
            const std::size_t after = m_doc.next_char(from);
            right -= codec.unicode_length(m_doc.read({from, after}));
            from = after;
        }
        std::size_t to = from;
        // The length is counted on from the new start in the same way and stops at the end of the
        // text.
        for (int left = e->replacementLength(); left > 0 && to < m_doc.size();) {
            const std::size_t after = m_doc.next_char(to);
            left -= codec.unicode_length(m_doc.read({to, after}));
            to = after;
        }
        // An empty commit is passed on too: the input method may only want the range removed.
        edit_range({from, to}, codec.to_gbk(commit), true);
    } else if (!commit.isEmpty()) {
        const Bytes bytes = codec.to_gbk(commit);
        if (!bytes.empty()) type_bytes(bytes);
    }
    // Text still being composed is held here and does not enter the document, so it is neither
    // saved in an undo step nor counted against the capacity.
    m_preedit = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant SourceMemoView::inputMethodQuery(Qt::InputMethodQuery query) const {
    const Selection s = m_doc.selection();
    // The text around the caret: its display row, cut to a window in a long row.
    auto surrounding = [&] {
        // In a row from 0 to 20000 with the caret at 5000 the window is 4488 to 5512, each end
        // moved back to a character boundary if needed. The last line keeps the end from falling
        // before the caret.
        const std::size_t row = m_layout.row_of(s.caret);
        const std::size_t from = m_doc.char_start(
            std::max(m_layout.row_start(row), s.caret > kSurroundingBytes ? s.caret - kSurroundingBytes : 0));
        const std::size_t to = m_doc.char_start(std::min(m_layout.row_end(row), s.caret + kSurroundingBytes));
        return std::pair{from, std::max(to, s.caret)};
    };
    // Input methods count in UTF-16 units, so the bytes before offset are converted and the length
    // of the result is the position. An offset before the window gives 0.
    auto position_in = [&](std::size_t from, std::size_t offset) {
        const DisplayCodec& codec = DisplayCodec::instance();
        offset = std::max(from, offset);
        return static_cast<int>(codec.to_unicode(m_doc.read({from, offset})).size());
    };
    switch (query) {
        case Qt::ImEnabled: return true;
        // caret_rect is in viewport coordinates, while Qt expects the widget's own, hence the
        // shift by the viewport's position.
        case Qt::ImCursorRectangle: return QRectF(caret_rect().translated(viewport()->pos()));
        case Qt::ImFont: return m_advances->font();
        case Qt::ImHints: return QVariant::fromValue<int>(Qt::ImhMultiLine);
        case Qt::ImSurroundingText: {
            const auto [from, to] = surrounding();
            return DisplayCodec::instance().to_unicode(m_doc.read({from, to}));
        }
        case Qt::ImCursorPosition: {
            const auto [from, to] = surrounding();
            return position_in(from, std::min(s.caret, to));
        }
        case Qt::ImAnchorPosition: {
            const auto [from, to] = surrounding();
            // The position must refer to the text returned for ImSurroundingText, so an anchor
            // outside that window is reported at its nearer edge.
            return position_in(from, std::clamp(s.anchor, from, to));
        }
        case Qt::ImCurrentSelection: {
            // A long selection is reported only by its first 512 bytes, cut back to a character
            // boundary, so selecting the whole text does not convert all of it here.
            const std::size_t lo = std::min(s.anchor, s.caret), hi = std::max(s.anchor, s.caret);
            return DisplayCodec::instance().to_unicode(
                m_doc.read({lo, m_doc.char_start(std::min(hi, lo + kSurroundingBytes))}));
        }
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace kelpo
