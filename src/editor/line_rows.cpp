/*
 * Keeps the number of display rows of each line, whether that number was measured, and row starts
 * for some lines. Lines lie in blocks, so an edit moves data in few of them. Two Fenwick trees
 * hold the blocks' line and row totals: a look-up descends one to find the block, then works
 * inside it. The block found last is cached as a hint, which const look-ups also write. An edit
 * has to bring block sums, overall totals, trees and hint into step before the next look-up.
 */
#include "editor/line_rows.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace kelpo {

namespace {

// Blocks are cut half full, so a new one can double before it has to be split.
constexpr std::size_t kBlockTarget = LineRows::kBlockMax / 2;
// A block this small is joined to a neighbour, so removals leave no dust of tiny blocks.
constexpr std::size_t kBlockMin = LineRows::kBlockMax / 8;

// Lowest set bit, the number of blocks a tree node covers: 12 (binary 1100) gives 4.
std::size_t low_bit(std::size_t i) { return i & (~i + 1); }

}  // namespace

// Every line starts as one unmeasured row, so the row total equals the line total until set_run
// brings real counts. Zero lines leave no blocks at all.
void LineRows::assign(std::size_t lines) {
    m_blocks.clear();
    for (std::size_t at = 0; at < lines; at += kBlockTarget) {
        Block b;
        const std::size_t n = std::min(kBlockTarget, lines - at);
        b.counts.assign(n, 1);
        b.measured.assign(n, false);
        b.rows = n;
        b.unmeasured = n;
        m_blocks.push_back(std::move(b));
    }
    m_lines = lines;
    m_rows = lines;
    m_unmeasured = lines;
    rebuild_trees();
}

// Builds both trees in one pass. Node i covers the low_bit(i) blocks that end with block i - 1,
// and node 0 is unused. A node is complete when the loop reaches it, since what feeds it has
// smaller numbers, so it can be passed to its parent at once.
void LineRows::rebuild_trees() {
    const std::size_t n = m_blocks.size();
    m_line_tree.assign(n + 1, 0);
    m_row_tree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_line_tree[i] += m_blocks[i - 1].counts.size();
        m_row_tree[i] += m_blocks[i - 1].rows;
        const std::size_t parent = i + low_bit(i);
        if (parent <= n) {
            m_line_tree[parent] += m_line_tree[i];
            m_row_tree[parent] += m_row_tree[i];
        }
    }
    m_hint_block = 0;
    m_hint_first = 0;
}

// Adjusts the nodes that cover one block: with 8 blocks, block 2 touches nodes 3, 4 and 8. The
// sums are unsigned, so they pass through signed values to let a negative difference subtract.
void LineRows::add(std::size_t block, std::int64_t lines, std::int64_t rows) {
    for (std::size_t i = block + 1; i < m_line_tree.size(); i += low_bit(i)) {
        m_line_tree[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_line_tree[i]) + lines);
        m_row_tree[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_row_tree[i]) + rows);
    }
}

// Sums the first blocks entries, not counting the block of that number itself: 6 adds nodes 6 and
// 4, and 0 gives 0.
std::uint64_t LineRows::prefix(const std::vector<std::uint64_t>& tree, std::size_t blocks) const {
    std::uint64_t sum = 0;
    for (std::size_t i = blocks; i > 0; i -= low_bit(i)) sum += tree[i];
    return sum;
}

std::pair<std::size_t, std::uint64_t> LineRows::search(const std::vector<std::uint64_t>& tree,
                                                       std::uint64_t at) const {
    std::size_t pos = 0;
    for (std::size_t step = std::bit_floor(m_blocks.size()); step > 0; step >>= 1) {
        if (pos + step < tree.size() && tree[pos + step] <= at) {
            pos += step;
            at -= tree[pos];
        }
    }
    return {pos, at};
}

// line must be below m_lines. The hint's block and the one after it are tried before the tree, so
// a walk from line to line rarely searches.
LineRows::Place LineRows::locate(std::size_t line) const {
    if (m_hint_block < m_blocks.size()) {
        const std::size_t n = m_blocks[m_hint_block].counts.size();
        if (line >= m_hint_first && line < m_hint_first + n) return {m_hint_block, line - m_hint_first};
        if (line >= m_hint_first + n && m_hint_block + 1 < m_blocks.size() &&
            line < m_hint_first + n + m_blocks[m_hint_block + 1].counts.size()) {
            m_hint_first += n;
            ++m_hint_block;
            return {m_hint_block, line - m_hint_first};
        }
    }
    const auto [block, local] = search(m_line_tree, line);
    m_hint_block = block;
    m_hint_first = line - local;
    return {block, static_cast<std::size_t>(local)};
}

std::uint32_t LineRows::rows(std::size_t line) const {
    const Place p = locate(line);
    return m_blocks[p.block].counts[p.local];
}

bool LineRows::measured(std::size_t line) const {
    const Place p = locate(line);
    return m_blocks[p.block].measured[p.local];
}

void LineRows::set(std::size_t line, std::uint32_t rows) { set_run(line, {rows}); }

// Stores measured counts for consecutive lines, which must all exist. Block sums and totals change
// at once, while the tree changes are gathered per block and applied at the end.
void LineRows::set_run(std::size_t first, const std::vector<std::uint32_t>& rows) {
    // Sums per block first; many blocks touched rebuild the trees at once.
    std::vector<std::pair<std::size_t, std::int64_t>> changed;
    if (rows.empty()) return;
    Place p = locate(first);
    std::size_t block_first = first - p.local;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        Block& b = m_blocks[p.block];
        const std::int64_t delta = static_cast<std::int64_t>(rows[k]) - b.counts[p.local];
        b.counts[p.local] = rows[k];
        b.rows = static_cast<std::uint64_t>(static_cast<std::int64_t>(b.rows) + delta);
        m_rows = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_rows) + delta);
        if (!b.measured[p.local]) {
            b.measured[p.local] = true;
            --b.unmeasured;
            --m_unmeasured;
        }
        // Lines come in order, so a block already listed can only be the last entry. An unchanged
        // count needs no tree update.
        if (delta != 0) {
            if (!changed.empty() && changed.back().first == p.block) changed.back().second += delta;
            else changed.emplace_back(p.block, delta);
        }
        // The step to the next block is taken only if more counts follow; a run ending with the
        // last block would otherwise leave the hint past the end.
        if (++p.local == b.counts.size() && k + 1 < rows.size()) {
            block_first += b.counts.size();
            ++p.block;
            p.local = 0;
        }
    }
    m_hint_block = p.block;
    m_hint_first = block_first;
    // An update costs about bit_width steps per changed block, a rebuild one step per block. With
    // 100 blocks (width 7), 14 changed blocks are added singly (98), while 15 (105) rebuild.
    if (changed.size() * static_cast<std::size_t>(std::bit_width(m_blocks.size())) > m_blocks.size()) {
        // No line has moved, so the hint is still right, but rebuild_trees resets it; it is saved
        // and put back.
        const std::size_t block = m_hint_block, line = m_hint_first;
        rebuild_trees();
        m_hint_block = block;
        m_hint_first = line;
    } else {
        for (const auto& [block, delta] : changed) add(block, 0, delta);
    }
}

// Renumbers the starts from local line from onwards. They go through a second map, since moving 5
// to 6 in place would meet the entry still at 6. The target keys must be free, because merge does
// not overwrite.
void LineRows::shift_starts(Block& b, std::uint32_t from, std::int64_t by) {
    if (by == 0) return;
    std::map<std::uint32_t, Starts> moved;
    for (auto it = b.starts.lower_bound(from); it != b.starts.end();) {
        moved.emplace(static_cast<std::uint32_t>(it->first + by), std::move(it->second));
        it = b.starts.erase(it);
    }
    b.starts.merge(moved);
}

// Removes lines from first on, then inserts unmeasured lines of one row at the same place. The
// lines removed must exist, and first may equal m_lines for an append.
void LineRows::replace(std::size_t first, std::size_t removed, std::size_t added) {
    // Blocks after a changed one start at other lines now: the cached one is forgotten.
    bool blocks_changed = false;
    std::size_t at_block = 0;
    while (removed > 0) {
        // The lines behind a removed part slide up to first, so each round looks up the same
        // number. Removing 10 lines from place 6 of an 8-line block takes 2 here and the other 8
        // from the blocks after it.
        const Place p = locate(first);
        Block& b = m_blocks[p.block];
        const std::size_t n = std::min(removed, b.counts.size() - p.local);
        const auto from = static_cast<std::ptrdiff_t>(p.local), to = from + static_cast<std::ptrdiff_t>(n);
        // Summed before the erase, while the counts are still there.
        const std::uint64_t rows =
            std::accumulate(b.counts.begin() + from, b.counts.begin() + to, std::uint64_t{0});
        const auto unmeasured =
            static_cast<std::size_t>(std::count(b.measured.begin() + from, b.measured.begin() + to, false));
        b.counts.erase(b.counts.begin() + from, b.counts.begin() + to);
        b.measured.erase(b.measured.begin() + from, b.measured.begin() + to);
        // Dropping the removed lines' starts first frees the keys that the later ones then move
        // down to.
        b.starts.erase(b.starts.lower_bound(static_cast<std::uint32_t>(p.local)),
                       b.starts.lower_bound(static_cast<std::uint32_t>(p.local + n)));
        shift_starts(b, static_cast<std::uint32_t>(p.local + n), -static_cast<std::int64_t>(n));
        b.rows -= rows;
        b.unmeasured -= unmeasured;
        m_rows -= rows;
        m_unmeasured -= unmeasured;
        m_lines -= n;
        removed -= n;
        at_block = p.block;
        if (b.counts.empty()) {
            // Later blocks change their numbers, so the trees are rebuilt rather than adjusted.
            m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(p.block));
            blocks_changed = true;
            rebuild_trees();
        } else if (blocks_changed) {
            rebuild_trees();
        } else {
            add(p.block, -static_cast<std::int64_t>(n), -static_cast<std::int64_t>(rows));
            forget_hint();
        }
    }
    if (added > 0) {
        Place p{0, 0};
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            // The trees have no node for this first block yet, so add could not reach it.
            blocks_changed = true;
        } else if (first == m_lines) {
            // No line exists at the end for locate to find, so the place is set by hand behind the
            // last block's lines.
            p = {m_blocks.size() - 1, m_blocks.back().counts.size()};
        } else {
            p = locate(first);
        }
        Block& b = m_blocks[p.block];
        const auto at = static_cast<std::ptrdiff_t>(p.local);
        b.counts.insert(b.counts.begin() + at, added, 1);
        b.measured.insert(b.measured.begin() + at, added, false);
        shift_starts(b, static_cast<std::uint32_t>(p.local), static_cast<std::int64_t>(added));
        b.rows += added;
        b.unmeasured += added;
        m_rows += added;
        m_unmeasured += added;
        m_lines += added;
        at_block = p.block;
        if (blocks_changed) rebuild_trees();
        else add(p.block, static_cast<std::int64_t>(added), static_cast<std::int64_t>(added));
        forget_hint();
    }
    // If the last block was erased, at_block points past the end, hence the min.
    if (!m_blocks.empty() && rebalance(std::min(at_block, m_blocks.size() - 1))) rebuild_trees();
}

// Splits a block that is too large or joins one that is too small. It leaves the trees alone and
// returns true when the blocks changed, and the caller must then rebuild them.
bool LineRows::rebalance(std::size_t block) {
    Block& b = m_blocks[block];
    if (b.counts.size() > kBlockMax) {
        // Cut into blocks of kBlockTarget lines; a paste of many lines makes many at once.
        std::vector<Block> parts;
        // The first kBlockTarget lines stay in b; the last part takes what is left and may be
        // short.
        for (std::size_t at = kBlockTarget; at < b.counts.size(); at += kBlockTarget) {
            Block part;
            const std::size_t n = std::min(kBlockTarget, b.counts.size() - at);
            const auto from = static_cast<std::ptrdiff_t>(at), to = from + static_cast<std::ptrdiff_t>(n);
            part.counts.assign(b.counts.begin() + from, b.counts.begin() + to);
            part.measured.assign(b.measured.begin() + from, b.measured.begin() + to);
            part.rows = std::accumulate(part.counts.begin(), part.counts.end(), std::uint64_t{0});
            part.unmeasured =
                static_cast<std::size_t>(std::count(part.measured.begin(), part.measured.end(), false));
            for (auto it = b.starts.lower_bound(static_cast<std::uint32_t>(at));
                 it != b.starts.end() && it->first < at + n;) {
                // Starts are keyed by place within the block, so they are counted again from the
                // part's first line.
                part.starts.emplace(static_cast<std::uint32_t>(it->first - at), std::move(it->second));
                it = b.starts.erase(it);
            }
            // Subtracting each part leaves b with the sums of the lines it keeps.
            b.rows -= part.rows;
            b.unmeasured -= part.unmeasured;
            parts.push_back(std::move(part));
        }
        b.counts.resize(kBlockTarget);
        b.counts.shrink_to_fit();
        b.measured.resize(kBlockTarget);
        // Comes last, as the insert may move the blocks in memory and leave b dangling.
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1,
                        std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
        return true;
    }
    if (b.counts.size() >= kBlockMin || m_blocks.size() == 1) return false;
    // Joined to the smaller neighbour, then split again should that overfill it.
    std::size_t left = block;
    // The first block can only join to the right. Elsewhere the right neighbour is taken only if
    // strictly smaller, so a tie goes left.
    if (block == 0 || (block + 1 < m_blocks.size() &&
                       m_blocks[block + 1].counts.size() < m_blocks[block - 1].counts.size())) {
        left = block;
    } else {
        left = block - 1;
    }
    Block& a = m_blocks[left];
    Block& c = m_blocks[left + 1];
    const auto offset = static_cast<std::uint32_t>(a.counts.size());
    a.counts.insert(a.counts.end(), c.counts.begin(), c.counts.end());
    a.measured.insert(a.measured.end(), c.measured.begin(), c.measured.end());
    for (auto& [line, s] : c.starts) a.starts.emplace(line + offset, std::move(s));
    a.rows += c.rows;
    a.unmeasured += c.unmeasured;
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(left) + 1);
    // The result can be ignored: the join alone already requires a rebuild.
    rebalance(left);
    return true;
}

std::uint64_t LineRows::rows_before(std::size_t line) const {
    if (line >= m_lines) return m_rows;
    const Place p = locate(line);
    const Block& b = m_blocks[p.block];
    return prefix(m_row_tree, p.block) +
           std::accumulate(b.counts.begin(), b.counts.begin() + static_cast<std::ptrdiff_t>(p.local),
                           std::uint64_t{0});
}

std::size_t LineRows::line_of_row(std::uint64_t row) const {
    if (m_lines == 0) return 0;
    // A row past the end belongs to the last line, which also keeps the search inside the blocks.
    if (row >= m_rows) return m_lines - 1;
    auto [block, left] = search(m_row_tree, row);
    const Block& b = m_blocks[block];
    std::size_t k = 0;
    while (left >= b.counts[k]) left -= b.counts[k++];
    const std::size_t first = static_cast<std::size_t>(prefix(m_line_tree, block));
    m_hint_block = block;
    m_hint_first = first;
    return first + k;
}

// Returns m_lines when everything from that line on is measured. Blocks with no unmeasured line
// are passed over whole; only the first block is entered partway.
std::size_t LineRows::first_unmeasured(std::size_t from) const {
    if (from >= m_lines) return m_lines;
    Place p = locate(from);
    std::size_t line = from - p.local;
    for (std::size_t k = p.block; k < m_blocks.size(); ++k) {
        const Block& b = m_blocks[k];
        if (b.unmeasured > 0) {
            for (std::size_t i = k == p.block ? p.local : 0; i < b.counts.size(); ++i)
                if (!b.measured[i]) return line + i;
        }
        line += b.counts.size();
    }
    return m_lines;
}

// Null when the line has no stored starts. The pointer is for short use: dropping the entry, or a
// replace that renumbers it, ends its life.
const LineRows::Starts* LineRows::starts(std::size_t line) const {
    const Place p = locate(line);
    const auto& s = m_blocks[p.block].starts;
    const auto it = s.find(static_cast<std::uint32_t>(p.local));
    return it == s.end() ? nullptr : &it->second;
}

LineRows::Starts* LineRows::starts(std::size_t line) {
    // Casting const away is allowed here because this overload runs on an object that is not
    // const.
    return const_cast<Starts*>(static_cast<const LineRows&>(*this).starts(line));
}

void LineRows::set_starts(std::size_t line, Starts starts) {
    const Place p = locate(line);
    m_blocks[p.block].starts.insert_or_assign(static_cast<std::uint32_t>(p.local), std::move(starts));
}

void LineRows::drop_starts(std::size_t line) {
    const Place p = locate(line);
    m_blocks[p.block].starts.erase(static_cast<std::uint32_t>(p.local));
}

// Clears the starts of first to last, both included.
void LineRows::drop_starts(std::size_t first, std::size_t last) {
    if (first > last || first >= m_lines) return;
    Place p = locate(first);
    std::size_t block_first = first - p.local;
    for (std::size_t k = p.block; k < m_blocks.size() && block_first <= last; ++k) {
        Block& b = m_blocks[k];
        const std::size_t from = k == p.block ? p.local : 0;
        const std::size_t to = std::min(b.counts.size(), last - block_first + 1);
        if (!b.starts.empty())
            b.starts.erase(b.starts.lower_bound(static_cast<std::uint32_t>(from)),
                           b.starts.lower_bound(static_cast<std::uint32_t>(to)));
        block_first += b.counts.size();
    }
}

}  // namespace kelpo
