#pragma once
// The display rows of a Document (no Qt): one per hard line while word wrap is off; while it
// is on, the rows wrap_row_starts gives for each line, counted per line in a Fenwick tree so
// that row -> offset and offset -> row stay O(log n) and an edit relays out only its lines.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "document/document.h"
#include "editor/wrap.h"

namespace kelpo {

struct WrapSettings {
    double room = 0;  // pixels a row may fill
    CharWidth width;
};

class RowLayout {
public:
    explicit RowLayout(const Document& doc) : m_doc(doc) { rebuild(); }

    // Word wrap on (with its room and widths) or off; lays the whole text out again.
    void set_wrap(std::optional<WrapSettings> wrap);
    bool wraps() const { return m_wrap.has_value(); }
    // Lays the whole text out again: O(size).
    void rebuild();
    // Relays out the lines a change touched; call it after every change of the document.
    void update(const Change& c);

    std::size_t row_count() const;
    // The display row offset lies in; an offset at a soft break starts the next row.
    std::size_t row_of(std::size_t offset) const;
    // First byte of a display row (row < row_count()).
    std::size_t row_start(std::size_t row) const;
    // Where the row's bytes end: at its soft break, or at the CR of its line's break.
    std::size_t row_end(std::size_t row) const;
    // The hard line a display row belongs to, and that line's first display row.
    std::size_t line_of_row(std::size_t row) const;
    std::size_t first_row_of_line(std::size_t line) const;
    // The most bytes any line held since the last rebuild (an upper bound after edits).
    std::size_t longest_line() const { return m_longest; }

    // Lines at least this long keep their row starts instead of wrapping again on demand.
    static constexpr std::size_t kLongLine = 4096;

private:
    // Row starts of a line relative to its start, and how many rows it has.
    std::vector<std::size_t> wrap_line(std::size_t line) const;
    const std::vector<std::size_t>& starts_of(std::size_t line, std::vector<std::size_t>& scratch) const;
    std::uint32_t lay_out_line(std::size_t line);
    // A change inside one long line: wraps again from the row before the change until the
    // rows meet the old ones again.
    void update_long_line(std::size_t line, const Change& c);
    void build_tree();
    void tree_add(std::size_t line, std::int64_t delta);
    std::uint64_t rows_before(std::size_t line) const;

    const Document& m_doc;
    std::optional<WrapSettings> m_wrap;
    std::vector<std::uint32_t> m_counts;  // display rows of every line, while wrapping
    std::vector<std::uint64_t> m_tree;    // Fenwick tree over m_counts, 1-based
    std::map<std::size_t, std::vector<std::size_t>> m_long;  // line -> its row starts
    std::size_t m_longest = 0;
};

}  // namespace kelpo
