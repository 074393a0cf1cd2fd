/*
 * Keeps the steps in one vector and their edits in another, each step owning the stretch from its
 * first edit to the next step's. m_done splits applied steps from undone ones: undo and redo only
 * move it and hand out the edits, which the caller applies. Recording after an undo cuts off the
 * undone tail first, so a new or extended step is the last in both vectors.
 */
#include "document/edit_history.h"

#include <stdexcept>

namespace kelpo {

namespace {

bool is_space(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }

void append_piece(std::vector<Piece>& pieces, const Piece& p) {
    if (!pieces.empty() && continues(pieces.back(), p)) pieces.back() = joined(pieces.back(), p);
    else pieces.push_back(p);
}

}  // namespace

void EditHistory::record(Edit&& e, Selection before, Selection after, const Typed* typed) {
    if (m_done < m_steps.size()) {
        m_edits.resize(m_steps[m_done].first_edit);
        m_steps.resize(m_done);
        m_may_merge = false;
    }
    // The step keeps the selection from before the group's first edit; only the one after moves
    // on.
    if (m_depth > 0 && m_group_step) {
        m_edits.push_back(std::move(e));
        m_steps.back().after = after;
        return;
    }
    if (m_depth == 0 && typed && m_may_merge && merge_typed(e, after, *typed)) return;

    Step s;
    s.first_edit = m_edits.size();
    s.before = before;
    s.after = after;
    if (m_depth == 0 && typed) {
        // A keystroke that replaces a selection counts as an insert, so further typing can join
        // it.
        s.kind = e.added_length ? Kind::insert : Kind::erase;
        s.time_ms = typed->time_ms;
        s.last_byte = typed->last_byte;
    }
    m_edits.push_back(std::move(e));
    m_steps.push_back(s);
    m_done = m_steps.size();
    m_group_step = m_depth > 0;
    m_may_merge = m_depth == 0 && typed;
}

// Each return of false comes before e or the step is changed, so record can still store e by
// itself.
bool EditHistory::merge_typed(Edit& e, Selection after, const Typed& typed) {
    Step& s = m_steps.back();
    Edit& last = m_edits.back();
    // Measured from the last joined keystroke: 999 ms joins, 1000 ms or a clock gone back does
    // not.
    if (typed.time_ms < s.time_ms || typed.time_ms - s.time_ms >= kTypingPauseMs) return false;
    if (s.kind == Kind::insert && e.removed_length == 0 && e.added_length > 0) {
        if (e.offset != last.offset + last.added_length) return false;
        // Typing "ab cd" gives two steps, "ab " and "cd".
        if (is_space(s.last_byte) && !is_space(typed.first_byte)) return false;  // a new word
        for (const Piece& p : e.added) append_piece(last.added, p);
        last.added_length += e.added_length;
        s.last_byte = typed.last_byte;
    } else if (s.kind == Kind::erase && e.added_length == 0 && e.removed_length > 0) {
        // After erasing [7, 8), a backspace erases [6, 7): 6 + 1 == 7, and its pieces go in front.
        if (e.offset + e.removed_length == last.offset) {  // erased before: backspace
            for (const Piece& p : last.removed) append_piece(e.removed, p);
            last.removed = std::move(e.removed);
            last.offset = e.offset;
        } else if (e.offset == last.offset) {  // erased after: delete
            for (const Piece& p : e.removed) append_piece(last.removed, p);
        } else {
            return false;
        }
        last.removed_length += e.removed_length;
    } else {
        return false;
    }
    s.after = after;
    s.time_ms = typed.time_ms;
    return true;
}

void EditHistory::begin_group() {
    if (m_depth++ == 0) m_group_step = false;
    m_may_merge = false;
}

void EditHistory::end_group() {
    if (m_depth == 0) throw std::logic_error("end_group without begin_group");
    if (--m_depth == 0) m_group_step = false;
}

std::span<const Edit> EditHistory::edits_of(std::size_t step) const {
    const std::size_t first = m_steps[step].first_edit;
    const std::size_t end = step + 1 < m_steps.size() ? m_steps[step + 1].first_edit : m_edits.size();
    return std::span<const Edit>(m_edits).subspan(first, end - first);
}

// With nothing to undo, before stays untouched. The span points into m_edits, so the next record
// or clear ends its use.
std::span<const Edit> EditHistory::undo(Selection& before) {
    if (m_depth > 0) throw std::logic_error("undo inside an edit group");
    m_may_merge = false;
    if (!can_undo()) return {};
    --m_done;
    before = m_steps[m_done].before;
    return edits_of(m_done);
}

std::span<const Edit> EditHistory::redo(Selection& after) {
    if (m_depth > 0) throw std::logic_error("redo inside an edit group");
    m_may_merge = false;
    if (!can_redo()) return {};
    after = m_steps[m_done].after;
    return edits_of(m_done++);
}

// m_depth stays, so an open group goes on and its next edit starts a fresh step.
void EditHistory::clear() {
    m_edits.clear();
    m_steps.clear();
    m_done = 0;
    m_group_step = false;
    m_may_merge = false;
}

}  // namespace kelpo
