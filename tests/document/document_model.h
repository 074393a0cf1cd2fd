/*
 * Gives random tests a slow, simple reference for a Document. A test makes the same edits, groups,
 * undos and redos on a Model and on the document, then first_difference works out rows and
 * character boundaries afresh from the model's text and returns the first mismatch, or an empty
 * string. ChangeChecker needs no model: it keeps its own last copy of the text and replays each
 * notification on it.
 */
#pragma once
// What a Document should hold, kept the plain way: the text as one string, each undo step as
// the whole states before and after it. first_difference names the first answer of the
// document (text, rows, offsets, boundaries, selection) that disagrees with the model.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "naive_document.h"

namespace kelpo::testing {

struct State {
    Bytes text;
    Selection selection;
};

class Model {
public:
    State now;

    void edit(ByteRange r, BytesView bytes, Selection after) {
        // An edit with nothing to remove or insert moves only the selection: it adds no step and
        // keeps what can be redone.
        if (r.size() == 0 && bytes.empty()) {
            now.selection = after;
            return;
        }
        const State before = now;
        now.text.replace(r.start, r.size(), bytes);
        now.selection = after;
        // A new edit drops the undone steps. With 3 steps and one undone, m_done is 2, so the
        // third goes and the new one takes its place.
        m_steps.resize(m_done);
        // Later edits of a group only move the after state of its one step, so one undo goes back
        // to before the group.
        if (m_depth > 0 && m_group_has_step) {
            m_steps.back().second = now;
            return;
        }
        m_steps.push_back({before, now});
        m_done = m_steps.size();
        m_group_has_step = m_depth > 0;
    }
    void begin_group() {
        // Only the outermost begin starts a new step; nested groups add to it.
        if (m_depth++ == 0) m_group_has_step = false;
    }
    void end_group() { --m_depth; }
    bool in_group() const { return m_depth > 0; }
    bool can_undo() const { return m_done > 0; }
    bool can_redo() const { return m_done < m_steps.size(); }
    bool undo() {
        if (m_done == 0) return false;
        now = m_steps[--m_done].first;
        return true;
    }
    bool redo() {
        if (m_done == m_steps.size()) return false;
        now = m_steps[m_done++].second;
        return true;
    }

private:
    // Steps below m_done can be undone, those from m_done on redone; undo keeps its step for redo.
    std::vector<std::pair<State, State>> m_steps;
    std::size_t m_done = 0;
    int m_depth = 0;
    bool m_group_has_step = false;
};

// The bytes around offset i in hex, for messages.
inline std::string around(BytesView t, std::size_t i) {
    std::string out;
    char buf[8];
    // i - 8 would wrap below offset 8, so the window starts at 0 there; at i == t.size() no byte
    // gets the bar.
    for (std::size_t j = i < 8 ? 0 : i - 8; j < std::min(t.size(), i + 8); ++j) {
        std::snprintf(buf, sizeof buf, j == i ? "|%02X" : " %02X", byte_at(t, j));
        out += buf;
    }
    return out;
}

inline std::string first_difference(const Document& d, const Model& m) {
    const Bytes& t = m.now.text;
    auto at = [&t](const char* what, std::size_t i, std::size_t got, std::size_t want) {
        return std::string(what) + " of " + std::to_string(i) + ": " + std::to_string(got) + " instead of " +
               std::to_string(want) + " in" + around(t, i);
    };
    if (d.size() != t.size() || d.text() != t) return "text differs";
    if (d.selection() != m.now.selection) return "selection differs";
    if (d.can_undo() != m.can_undo() || d.can_redo() != m.can_redo()) return "undo or redo state differs";
    const auto rows = naive_rows(t);
    if (d.row_count() != rows.size()) return "row count differs";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (d.row_start(r) != rows[r].start) return at("row_start", r, d.row_start(r), rows[r].start);
        if (d.row_end(r) != rows[r].end) return at("row_end", r, d.row_end(r), rows[r].end);
    }
    const auto boundary = naive_boundaries(t);
    std::size_t row = 0, last_boundary = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
        while (row + 1 < rows.size() && i >= rows[row + 1].start) ++row;
        if (d.row_of(i) != row) return at("row_of", i, d.row_of(i), row);
        if (boundary[i]) last_boundary = i;
        if (d.char_start(i) != last_boundary) return at("char_start", i, d.char_start(i), last_boundary);
        std::size_t next = i + 1;
        while (next < t.size() && !boundary[next]) ++next;
        // At i == t.size(), next is one past the end; min brings it back to the end.
        next = std::min(next, t.size());
        if (d.next_char(i) != next) return at("next_char", i, d.next_char(i), next);
        // From inside a character this stops at that character's own start: with boundaries at 2
        // and 4, offset 3 gives 2.
        std::size_t prev = i == 0 ? 0 : i - 1;
        while (prev > 0 && !boundary[prev]) --prev;
        if (d.prev_char(i) != prev) return at("prev_char", i, d.prev_char(i), prev);
    }
    return {};
}

// Listens to a document: every notification, applied to the text before it, must give the
// text after it, with a revision above the one before. problem holds the first that did not.
class ChangeChecker {
public:
    explicit ChangeChecker(Document& d) : m_document(d), m_text(d.text()), m_revision(d.revision()) {
        // The callback holds this, so the checker must stay in place while the document can still
        // notify.
        d.subscribe([this](const Change& c) { check(c); });
    }
    std::string problem;
    std::size_t changes = 0;

private:
    void check(const Change& c) {
        const Bytes now = m_document.text();
        if (!problem.empty()) return;
        if (c.revision <= m_revision || c.revision != m_document.revision()) {
            problem = "revision did not increase";
        } else if (c.start + c.removed > m_text.size() ||
                   now.size() != m_text.size() - c.removed + c.inserted) {
            problem = "change range does not fit";
        } else {
            // The inserted bytes come from the new text, so a mismatch here means a byte outside
            // the range changed.
            Bytes expected = m_text;
            expected.replace(c.start, c.removed, now.substr(c.start, c.inserted));
            if (expected != now) problem = "change range misses changed bytes";
        }
        m_text = now;
        m_revision = c.revision;
        ++changes;
    }
    Document& m_document;
    Bytes m_text;
    std::uint64_t m_revision;
};

}  // namespace kelpo::testing
