#pragma once
// The display rows of a Document (no Qt): one per hard line while word wrap is off; while it
// is on, the rows wrap_row_starts gives for each line, counted per line in LineRows so that
// row -> offset and offset -> row stay O(log n), and an edit relays out only its lines: one
// that adds or removes lines (Enter, a paste, undo) costs those lines and one block.
//
// With wrap on, lines are measured lazily: a line not yet measured counts as one row holding
// the whole line. The view measures the lines it shows (measure_lines) and the rest a batch
// at a time (lay_out_more); finish() measures all, after which every answer is exact.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "document/document.h"
#include "editor/char_widths.h"
#include "editor/line_rows.h"
#include "editor/wrap.h"

namespace kelpo {

struct WrapSettings {
    double room = 0;                    // pixels a row may fill
    const CharWidths* width = nullptr;  // outlives the layout's use of it
};

class RowLayout {
public:
    // An edit that leaves more than measure_now lines changed measures them later; a batch of
    // parallel_from bytes or more is measured on several threads.
    explicit RowLayout(const Document& doc, std::size_t measure_now = kMeasureNow,
                       std::size_t parallel_from = kParallelBytes);

    // Word wrap on (with its room and widths) or off; lays the whole text out again.
    void set_wrap(std::optional<WrapSettings> wrap);
    bool wraps() const { return m_wrap.has_value(); }
    // Starts the layout of the whole text again: O(lines); wrapped lines are measured later.
    void rebuild();
    // Whether every line is measured.
    bool complete() const { return m_rows.unmeasured() == 0; }
    // The threads a batch is measured on.
    unsigned threads() const { return m_threads; }
    // Measures unmeasured lines in order, about budget bytes of them.
    void lay_out_more(std::size_t budget);
    void finish() { lay_out_more(SIZE_MAX); }
    // Measures the lines first..last (clamped to the text).
    void measure_lines(std::size_t first, std::size_t last);
    // Measures lines from first on until they hold at least rows display rows.
    void measure_rows_from(std::size_t first, std::size_t rows);
    // Relays out the lines a change touched; call it after every change of the document.
    void update(const Change& c);

    // The display rows the last update may have changed: first..last, or first to the end of
    // the text when the rows after them moved. Every other row shows what it showed before.
    struct Touched {
        std::size_t first = 0;
        std::optional<std::size_t> last;
    };
    Touched touched() const { return m_touched; }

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
    // Calls f(bytes, soft) for every display row in order, soft when the row ends at a wrap
    // point: each line is read once and wrapped at most once, so the whole text costs one
    // pass. Exact whether or not lines are measured yet: an unmeasured one is wrapped on the
    // spot (and stays unmeasured).
    void for_each_row(const std::function<void(BytesView row, bool soft)>& f) const;
    // The most bytes any line held since the last rebuild or load (an upper bound after edits).
    std::size_t longest_line() const { return m_longest; }
    // While word wrap is off: the line that held longest_line() bytes, or, once that line is
    // edited, the first line the edit left in its place.
    std::size_t longest_line_index() const { return m_longest_line; }

    // Lines at least this long keep their row starts instead of wrapping again on demand.
    static constexpr std::size_t kLongLine = 4096;
    static constexpr std::size_t kMeasureNow = 256;
    static constexpr std::size_t kParallelBytes = 256 << 10;
    static constexpr std::size_t kColdBatchBytes = 1 << 20;

private:
    // Row starts of a line relative to its start, and how many rows it has.
    std::vector<std::size_t> wrap_line(std::size_t line) const;
    const std::vector<std::size_t>& starts_of(std::size_t line, std::vector<std::size_t>& scratch) const;
    std::uint32_t lay_out_line(std::size_t line);
    // Rows of one line from its bytes; keeps the row starts of a long line.
    std::uint32_t lay_out_line(std::size_t line, BytesView bytes);
    // Calls f(line, bytes) for the lines first..last in order, reading the text in large
    // chunks instead of line by line.
    void scan_lines(std::size_t first, std::size_t last,
                    const std::function<void(std::size_t, BytesView)>& f) const;
    // A change inside one long line: wraps again from the row before the change until the
    // rows meet the old ones again.
    void update_long_line(std::size_t line, const Change& c);
    // take(line, rows, bytes) for each of the lines first..last, in order, once measured.
    using TakeRows = std::function<void(std::size_t, std::uint32_t, std::size_t)>;
    void lay_out_in_order(std::size_t first, std::size_t last, const TakeRows& take);
    // The same on m_threads threads; a line with a character the width table lacks is
    // measured on this one.
    void lay_out_on_threads(std::size_t first, std::size_t last, const TakeRows& take);
    void note_length(std::size_t line, std::size_t bytes) {
        if (bytes < m_longest) return;
        m_longest = bytes;
        m_longest_line = line;
    }
    // Sets a line's count from its bytes, measured now.
    void set_measured(std::size_t line, BytesView bytes);

    const Document& m_doc;
    std::size_t m_measure_now;
    std::size_t m_parallel_from;
    unsigned m_threads;
    bool m_widths_cold = true;  // the last threaded batch left a quarter of its lines or more to this thread
    std::optional<WrapSettings> m_wrap;
    LineRows m_rows;         // every line's display rows, while wrapping
    std::size_t m_next = 0;  // no line before this one is unmeasured
    std::size_t m_longest = 0;
    Touched m_touched;
    std::size_t m_longest_line = 0;
    std::size_t m_lines = 0;  // while word wrap is off: the line count as last seen
};

}  // namespace kelpo
