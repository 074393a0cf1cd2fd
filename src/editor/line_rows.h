#pragma once
// How many display rows each hard line of a text has (no Qt): per line a count, whether it is
// measured yet, and for a long line its row starts. Lines sit in blocks of at most kBlockMax;
// each block's sums of lines and rows are kept in two Fenwick trees over the blocks. So
// inserting or removing lines costs the lines touched plus one block's worth, the trees being
// rebuilt only when blocks come or go (O(blocks), a few thousand for millions of lines), and
// line <-> row is O(log blocks + one block). Reads in order are O(1) each through a cached
// block. Every line has at least one row.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace kelpo {

class LineRows {
public:
    using Starts = std::vector<std::size_t>;
    static constexpr std::size_t kBlockMax = 1024;

    // lines lines of one unmeasured row each, no row starts.
    void assign(std::size_t lines);
    std::size_t size() const { return m_lines; }
    std::uint64_t total() const { return m_rows; }
    std::size_t unmeasured() const { return m_unmeasured; }

    std::uint32_t rows(std::size_t line) const;
    bool measured(std::size_t line) const;
    // Gives line its measured count (at least one).
    void set(std::size_t line, std::uint32_t rows);
    // Gives lines first, first + 1, ... their measured counts.
    void set_run(std::size_t first, const std::vector<std::uint32_t>& rows);
    // Removes `removed` lines from first on, with their row starts, and puts `added` unmeasured
    // lines of one row there; the lines after them keep their counts and starts.
    void replace(std::size_t first, std::size_t removed, std::size_t added);

    // Display rows of the lines before line (line <= size()).
    std::uint64_t rows_before(std::size_t line) const;
    // The line that holds display row `row`; the last line for a row past the end.
    std::size_t line_of_row(std::uint64_t row) const;
    // The first unmeasured line at or after from; size() when there is none.
    std::size_t first_unmeasured(std::size_t from) const;

    // The row starts kept for a line, or null.
    const Starts* starts(std::size_t line) const;
    Starts* starts(std::size_t line);
    void set_starts(std::size_t line, Starts starts);
    void drop_starts(std::size_t line);
    // Drops the row starts of lines first..last.
    void drop_starts(std::size_t first, std::size_t last);

private:
    struct Block {
        std::vector<std::uint32_t> counts;
        std::vector<bool> measured;
        std::uint64_t rows = 0;
        std::size_t unmeasured = 0;
        std::map<std::uint32_t, Starts> starts;  // by line within the block
    };
    struct Place {
        std::size_t block, local;
    };
    // The block holding line (< size()) and its place in it.
    Place locate(std::size_t line) const;
    std::uint64_t prefix(const std::vector<std::uint64_t>& tree, std::size_t blocks) const;
    // The block b that holds unit `at` of the tree's sums, and at minus the sums before b.
    std::pair<std::size_t, std::uint64_t> search(const std::vector<std::uint64_t>& tree,
                                                 std::uint64_t at) const;
    void add(std::size_t block, std::int64_t lines, std::int64_t rows);
    void rebuild_trees();
    void forget_hint() const { m_hint_block = std::numeric_limits<std::size_t>::max(); }
    // Splits an overfull block, or joins a small one to its neighbour; true when blocks changed.
    bool rebalance(std::size_t block);
    static void shift_starts(Block& b, std::uint32_t from, std::int64_t by);

    std::vector<Block> m_blocks;
    std::vector<std::uint64_t> m_line_tree;  // Fenwick over the blocks' line counts, 1-based
    std::vector<std::uint64_t> m_row_tree;   // and over their row counts
    std::size_t m_lines = 0;
    std::uint64_t m_rows = 0;
    std::size_t m_unmeasured = 0;
    // The block found last and its first line, for reads in order; reset when blocks change.
    mutable std::size_t m_hint_block = 0;
    mutable std::size_t m_hint_first = 0;
};

}  // namespace kelpo
