#pragma once
// The editor's text: GBK bytes without a zero byte, in a piece table, with rows, character
// boundaries, undo and redo, and change notifications.
//
// Rows: only the pair CR LF breaks a row, also when its CR and LF came from different edits; a
// lone CR, a lone LF and any other byte belong to their row. There are always pairs + 1 rows:
// the text "" has one row, "a\r\n" two (the last one empty).
//
// Characters: a GBK lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or 0x80-0xFE is one
// character, and so is a four-byte GB18030 form that is a character (is_gb18030_char), read
// from the start of its row; CR LF is one character too, so the caret never stands between its
// two bytes; every other byte is a character of its own (a lead and a digit without a form
// after them are two). Offset 0 and size() are always boundaries.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "document/edit_history.h"
#include "document/piece_table.h"
#include "text/bytes/byte_lines.h"
#include "text/bytes/byte_range.h"
#include "text/bytes/bytes.h"

namespace kelpo {

// [start, start + removed) of the text before became inserted bytes; revision after it.
// load: the change is a new text (load), not an edit of the one before.
struct Change {
    std::size_t start = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
    std::uint64_t revision = 0;
    bool load = false;
    friend bool operator==(const Change&, const Change&) = default;
};

class Document {
public:
    using Listener = std::function<void(const Change&)>;

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A new text, kept without a copy: history cleared, selection at 0. A zero byte is refused
    // (std::invalid_argument naming its offset) and the document stays as it was.
    void load(Bytes&& bytes);
    std::size_t size() const { return m_table.size(); }
    Bytes text() const { return read({0, size()}); }
    // The bytes of r into one buffer: O(log n + r.size()).
    Bytes read(ByteRange r) const;
    unsigned char at(std::size_t offset) const;
    // The bytes of r without a copy when one stored piece holds them all (a text as loaded),
    // else nullopt. Valid until the next load: stored bytes never change.
    std::optional<BytesView> contiguous(ByteRange r) const;
    // The stored bytes from offset (< size(), else std::out_of_range) to the end of the piece
    // that holds it, without a copy; valid until the next change.
    BytesView piece_from(std::size_t offset) const;
    // The bytes of r as they stand now, still readable after any later edit, undo or load:
    // O(log n + pieces in r), no byte copied.
    TextSnapshot snapshot(ByteRange r) const;
    // The last offset before offset (0..size()) whose byte is no GBK lead byte (0x81-0xFE),
    // or kNoOffset: O(log n) from the buffers' checkpoints, also inside a long run of hanzi.
    std::size_t last_non_lead_before(std::size_t offset) const;

    // r becomes bytes, as one undo step (or part of the open group); the selection becomes
    // after, by default an empty selection at the end of the new bytes. Ranges outside the
    // text or ending before they start are std::out_of_range; a zero byte in bytes is
    // std::invalid_argument; both leave the document unchanged. Replacing nothing by nothing
    // changes nothing.
    void replace(ByteRange r, BytesView bytes, std::optional<Selection> after = {});
    // replace that keeps a large text's own buffer instead of copying it.
    void replace_taking(ByteRange r, Bytes&& bytes, std::optional<Selection> after = {});
    // replace for a keystroke at time_ms: joins the undo step of the keystrokes before it
    // while the caller types on in the same word without a pause (see EditHistory).
    void type(ByteRange r, BytesView bytes, std::int64_t time_ms, std::optional<Selection> after = {});
    // The next keystroke starts a new undo step (the caret moved, focus left, ...).
    void end_typing() { m_history.end_typing(); }

    std::size_t row_count() const { return m_table.pairs() + 1; }
    // First byte of row; row < row_count(), else std::out_of_range.
    std::size_t row_start(std::size_t row) const;
    // Offset of the CR that ends row, or size() for the last row.
    std::size_t row_end(std::size_t row) const;
    // The row that offset (0..size()) lies in; the offset between a CR and its LF is in the
    // row the pair ends.
    std::size_t row_of(std::size_t offset) const;

    // The last boundary at or before offset (0..size()).
    std::size_t char_start(std::size_t offset) const;
    // The first boundary after offset, or size().
    std::size_t next_char(std::size_t offset) const;
    // The last boundary before offset, or 0.
    std::size_t prev_char(std::size_t offset) const;

    // Groups nest; every edit between the outermost begin and end is one undo step.
    void begin_group() { m_history.begin_group(); }
    void end_group() { m_history.end_group(); }
    // No undo or redo reaches back past this point; the text and selection stay.
    void clear_history() { m_history.clear(); }
    bool can_undo() const { return m_history.can_undo(); }
    bool can_redo() const { return m_history.can_redo(); }
    // Reverts the last step and restores the selection from before it; false when there is
    // none. std::logic_error inside a group.
    bool undo();
    // Applies the next undone step again with the selection from after it.
    bool redo();

    Selection selection() const { return m_selection; }
    // Offsets past size() are std::out_of_range.
    void set_selection(Selection s);

    // Increases with every change of the text.
    std::uint64_t revision() const { return m_revision; }
    // Listeners hear every change after it happened, in the order they subscribed.
    int subscribe(Listener f);
    void unsubscribe(int id);

    // The rows for a whole-text command: O(size()).
    ByteLines lines() const { return ByteLines::from_text(text()); }
    // A command's result: the bytes between the common start and end of the old and the new
    // text are replaced as one undo step; nothing happens when the texts are equal.
    void write_back(const ByteLines& lines, std::optional<Selection> after = {});

    std::size_t piece_count() const { return m_table.piece_count(); }

private:
    void check_range(ByteRange r) const;
    void apply(ByteRange r, const Piece* added, std::size_t added_length, std::optional<Selection> after,
               const Typed* typed);
    void notify(std::size_t start, std::size_t removed, std::size_t inserted, bool load = false);
    // Boundaries (document_chars.cpp).
    std::size_t char_length_at(std::size_t c) const;
    bool char_form_at(std::size_t i) const;
    std::size_t start_in_lead_run(std::size_t run_start, std::size_t offset) const;
    std::size_t scanned_char_start(std::size_t offset, std::size_t before) const;
    void forget_marks_from(std::size_t start);

    PieceTable m_table;
    EditHistory m_history;
    Selection m_selection;
    std::uint64_t m_revision = 0;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_next_listener = 0;
    // Boundaries found by scanning forward through runs of lead bytes and digits (where
    // four-byte forms leave no byte to restart at), ascending, one per 256 bytes scanned.
    mutable std::vector<std::size_t> m_marks;
};

// Keeps a group open while it lives, so an exception still closes the step.
class EditGroup {
public:
    explicit EditGroup(Document& d) : m_document(d) { d.begin_group(); }
    ~EditGroup() { m_document.end_group(); }
    EditGroup(const EditGroup&) = delete;
    EditGroup& operator=(const EditGroup&) = delete;

private:
    Document& m_document;
};

}  // namespace kelpo
