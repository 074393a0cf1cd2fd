#pragma once
// Undo and redo as a list of steps; a step is one or more edits, each recording the pieces it
// took out and the pieces it put in (never the bytes themselves), with the selection from
// before and after the step.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/piece_table.h"
#include "text/bytes/byte_range.h"

namespace kelpo {

// The text [offset, offset + removed_length) held removed; it became added.
struct Edit {
    std::size_t offset = 0;
    std::size_t removed_length = 0;
    std::size_t added_length = 0;
    std::vector<Piece> removed;
    std::vector<Piece> added;
};

// Typing pauses longer than this (milliseconds) start a new undo step.
inline constexpr std::int64_t kTypingPauseMs = 1000;

// What a typed edit tells the history so that it can join the step before.
struct Typed {
    std::int64_t time_ms = 0;
    unsigned char first_byte = 0, last_byte = 0;  // of the typed bytes; unused for erasing
};

class EditHistory {
public:
    // Adds e as a step of its own, to the open group's step, or, for typing, to the step of
    // the typing before it: inserting right after it within the pause, the word not yet
    // ended; or erasing next to an erase. Drops every step that was undone.
    void record(Edit&& e, Selection before, Selection after, const Typed* typed);
    // The next typed edit starts a new step.
    void end_typing() { m_may_merge = false; }

    // Groups nest; the edits between the outermost begin and end form one step.
    void begin_group();
    void end_group();
    bool group_open() const { return m_depth > 0; }

    bool can_undo() const { return m_done > 0; }
    bool can_redo() const { return m_done < m_steps.size(); }
    // The edits of the step to undo (to be reverted last to first) and the selection before it.
    std::span<const Edit> undo(Selection& before);
    // The edits of the step to redo (in order) and the selection after it.
    std::span<const Edit> redo(Selection& after);
    void clear();

private:
    enum class Kind { command, insert, erase };
    struct Step {
        std::size_t first_edit = 0;
        Selection before, after;
        Kind kind = Kind::command;
        std::int64_t time_ms = 0;
        unsigned char last_byte = 0;
    };
    bool merge_typed(Edit& e, Selection after, const Typed& typed);
    std::span<const Edit> edits_of(std::size_t step) const;

    std::vector<Edit> m_edits;
    std::vector<Step> m_steps;
    std::size_t m_done = 0;  // steps [0, m_done) are applied
    int m_depth = 0;
    bool m_group_step = false;  // the open group already has its step
    bool m_may_merge = false;
};

}  // namespace kelpo
