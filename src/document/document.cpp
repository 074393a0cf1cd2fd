/*
 * Keeps the text in a piece table and changes it by swapping the pieces of a range. replace,
 * replace_taking and type check the range, refuse zero bytes, store the new bytes and meet in
 * apply, which edits the table, records the edit in the history and tells the listeners. undo and
 * redo put the recorded pieces back into the table, so they store no bytes again. write_back
 * reduces a whole new text to one edit over the part that differs.
 */
#include "document/document.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

void refuse_zero(BytesView bytes) {
    if (bytes.empty()) return;  // an empty view may hold no pointer, which memchr must not get
    if (const void* z = std::memchr(bytes.data(), 0, bytes.size()))
        throw std::invalid_argument("zero byte at offset " +
                                    std::to_string(static_cast<const char*>(z) - bytes.data()));
}

constexpr std::size_t kCompareChunk = 64 * 1024;

}  // namespace

// The zero check comes before any member changes, so a refused load leaves the old text, history
// and selection in place. The history is cleared because its edits describe the text just
// replaced. The old size is taken first, since listeners are told both: 10 bytes replaced by 4 are
// reported as (0, 10, 4).
void Document::load(Bytes&& bytes) {
    PieceBuffer buffer(std::move(bytes));
    if (buffer.first_zero() != kNoOffset)
        throw std::invalid_argument("zero byte at offset " + std::to_string(buffer.first_zero()));
    const std::size_t old_size = size();
    m_table.load(std::move(buffer));
    m_history.clear();
    m_selection = {};
    notify(0, old_size, size(), true);
}

Bytes Document::read(ByteRange r) const {
    check_range(r);
    Bytes out;
    out.reserve(r.size());
    m_table.for_each_slice(r.start, r.end, [&out](BytesView s) { out.append(s); });
    return out;
}

// Gives a view without copying when one slice covers the range, and nullopt when several do; the
// caller can then copy with read. An empty range is an empty view, not nullopt.
std::optional<BytesView> Document::contiguous(ByteRange r) const {
    check_range(r);
    if (r.size() == 0) return BytesView();
    std::optional<BytesView> only;
    int slices = 0;
    m_table.for_each_slice(r.start, r.end, [&](BytesView s) {
        if (++slices == 1) only = s;
    });
    if (slices != 1) return std::nullopt;
    return only;
}

BytesView Document::piece_from(std::size_t offset) const {
    if (offset >= size()) throw std::out_of_range("offset past the text");
    return m_table.piece_from(offset);
}

TextSnapshot Document::snapshot(ByteRange r) const {
    check_range(r);
    return m_table.snapshot(r.start, r.end);
}

std::size_t Document::last_non_lead_before(std::size_t offset) const {
    if (offset > size()) throw std::out_of_range("offset past the text");
    return m_table.last_non_lead_before(offset);
}

unsigned char Document::at(std::size_t offset) const {
    if (offset >= size()) throw std::out_of_range("offset past the text");
    return m_table.at(offset);
}

void Document::check_range(ByteRange r) const {
    if (r.start > r.end || r.end > size()) throw std::out_of_range("range outside the text");
}

void Document::replace(ByteRange r, BytesView bytes, std::optional<Selection> after) {
    check_range(r);
    refuse_zero(bytes);
    if (bytes.empty()) return apply(r, nullptr, 0, after, nullptr);
    const Piece p = m_table.store(bytes);
    apply(r, &p, p.length, after, nullptr);
}

void Document::replace_taking(ByteRange r, Bytes&& bytes, std::optional<Selection> after) {
    check_range(r);
    refuse_zero(bytes);
    if (bytes.empty()) return apply(r, nullptr, 0, after, nullptr);
    const Piece p = m_table.store(std::move(bytes));
    apply(r, &p, p.length, after, nullptr);
}

void Document::type(ByteRange r, BytesView bytes, std::int64_t time_ms, std::optional<Selection> after) {
    check_range(r);
    refuse_zero(bytes);
    // Passing this on marks the edit as typing for the history; the other edits pass nullptr. Both
    // byte fields stay 0 for a deletion, a value no inserted byte can have.
    Typed typed{time_ms, 0, 0};
    if (bytes.empty()) return apply(r, nullptr, 0, after, &typed);
    typed.first_byte = byte_at(bytes, 0);
    typed.last_byte = byte_at(bytes, bytes.size() - 1);
    const Piece p = m_table.store(bytes);
    apply(r, &p, p.length, after, &typed);
}

void Document::apply(ByteRange r, const Piece* added, std::size_t added_length,
                     std::optional<Selection> after, const Typed* typed) {
    // Callers have checked r, so the subtraction cannot wrap. In a text of 10 bytes, replacing
    // 2..5 with 4 bytes gives 10 - 3 + 4 = 11, and the default caret lands after the new bytes, at
    // 6. The selection is checked against the new size before anything changes.
    const std::size_t new_size = size() - r.size() + added_length;
    const Selection chosen = after.value_or(Selection{r.start + added_length, r.start + added_length});
    if (chosen.anchor > new_size || chosen.caret > new_size)
        throw std::out_of_range("selection outside the text");
    // Nothing removed and nothing added is only a move of the selection: no history entry, no new
    // revision, no call to listeners.
    if (r.size() == 0 && added_length == 0) {
        m_selection = chosen;
        return;
    }
    const Selection before = m_selection;
    Edit e{r.start, r.size(), added_length, {}, {}};
    if (added) e.added.push_back(*added);
    // Fills e.removed with the pieces taken out, which undo needs, so it must run before e is
    // moved into the history.
    m_table.replace(r.start, r.size(), e.added, &e.removed);
    m_selection = chosen;
    m_history.record(std::move(e), before, chosen, typed);
    notify(r.start, r.size(), added_length);
}

bool Document::undo() {
    Selection before;
    const auto edits = m_history.undo(before);
    if (edits.empty()) return false;
    // Newest first, because each offset counts in the text as the earlier edits left it. After
    // inserting 2 bytes at 0 and then 1 at 5, undoing the first would shift the later byte to 3
    // while its edit still says 5.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        m_table.replace(it->offset, it->added_length, it->removed, nullptr);
        notify(it->offset, it->added_length, it->removed_length);
    }
    m_selection = before;
    return true;
}

bool Document::redo() {
    Selection after;
    const auto edits = m_history.redo(after);
    if (edits.empty()) return false;
    // Oldest first, the order in which the offsets were recorded.
    for (const Edit& e : edits) {
        m_table.replace(e.offset, e.removed_length, e.added, nullptr);
        notify(e.offset, e.removed_length, e.added_length);
    }
    m_selection = after;
    return true;
}

void Document::set_selection(Selection s) {
    if (s.anchor > size() || s.caret > size()) throw std::out_of_range("selection outside the text");
    m_selection = s;
}

std::size_t Document::row_start(std::size_t row) const {
    if (row >= row_count()) throw std::out_of_range("row past the text");
    // CR LF pairs are numbered from 1, and pair number row ends the row before this one. In
    // "ab\r\ncd" the LF of pair 1 is at 3, so row 1 starts at 4, while row_end(0) is 3 - 1 = 2 and
    // leaves out the break.
    return row == 0 ? 0 : m_table.pair_lf(row) + 1;
}

std::size_t Document::row_end(std::size_t row) const {
    if (row >= row_count()) throw std::out_of_range("row past the text");
    return row + 1 == row_count() ? size() : m_table.pair_lf(row + 1) - 1;
}

std::size_t Document::row_of(std::size_t offset) const {
    if (offset > size()) throw std::out_of_range("offset past the text");
    return m_table.pairs_before(offset);
}

int Document::subscribe(Listener f) {
    m_listeners.emplace_back(m_next_listener, std::move(f));
    return m_next_listener++;
}

void Document::unsubscribe(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

// Marks from start on are dropped and the revision is raised before the first listener runs, so a
// listener that queries the document sees the new state.
void Document::notify(std::size_t start, std::size_t removed, std::size_t inserted, bool load) {
    forget_marks_from(start);
    const Change c{start, removed, inserted, ++m_revision, load};
    const auto listeners = m_listeners;  // a listener may unsubscribe
    for (const auto& [id, f] : listeners) f(c);
}

// Finds the common start and the common end a chunk at a time, so the document is never copied out
// whole, and replaces only what lies between. Equal texts return early: no edit is recorded and
// after is not used.
void Document::write_back(const ByteLines& lines, std::optional<Selection> after) {
    Bytes text = lines.text();
    const std::size_t old_size = size(), limit = std::min(old_size, text.size());
    std::size_t head = 0;
    while (head < limit) {
        const std::size_t n = std::min(kCompareChunk, limit - head);
        const Bytes chunk = read({head, head + n});
        const auto diff =
            std::mismatch(chunk.begin(), chunk.end(), text.begin() + static_cast<std::ptrdiff_t>(head));
        head += static_cast<std::size_t>(diff.first - chunk.begin());
        if (diff.first != chunk.end()) break;
    }
    std::size_t tail = 0;  // common end, not overlapping the common start
    // The bound keeps the two ends from sharing bytes. Going from "abcabc" to "abc", head is 3 and
    // limit is 3, so tail stays 0 and the edit deletes 3..6.
    while (tail < limit - head) {
        const std::size_t n = std::min(kCompareChunk, limit - head - tail);
        const Bytes chunk = read({old_size - tail - n, old_size - tail});
        const auto diff =
            std::mismatch(chunk.rbegin(), chunk.rend(), text.rbegin() + static_cast<std::ptrdiff_t>(tail));
        tail += static_cast<std::size_t>(diff.first - chunk.rbegin());
        if (diff.first != chunk.rend()) break;
    }
    if (head + tail == old_size && head + tail == text.size()) return;
    // With nothing in common the new text is handed over by move instead of being passed as a
    // view.
    if (head == 0 && tail == 0) return replace_taking({0, old_size}, std::move(text), after);
    replace({head, old_size - tail}, BytesView(text).substr(head, text.size() - head - tail), after);
}

}  // namespace kelpo
