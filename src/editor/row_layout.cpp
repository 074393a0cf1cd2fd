#include "editor/row_layout.h"

#include <algorithm>
#include <bit>

namespace kelpo {

void RowLayout::set_wrap(std::optional<WrapSettings> wrap) {
    m_wrap = std::move(wrap);
    rebuild();
}

void RowLayout::rebuild() {
    m_counts.clear();
    m_long.clear();
    m_tree.clear();
    m_longest = 0;
    const std::size_t lines = m_doc.row_count();
    if (m_wrap) m_counts.reserve(lines);
    for (std::size_t l = 0; l < lines; ++l) {
        m_longest = std::max(m_longest, m_doc.row_end(l) - m_doc.row_start(l));
        if (m_wrap) m_counts.push_back(lay_out_line(l));
    }
    if (m_wrap) build_tree();
}

std::vector<std::size_t> RowLayout::wrap_line(std::size_t line) const {
    const Bytes bytes = m_doc.read({m_doc.row_start(line), m_doc.row_end(line)});
    return wrap_row_starts(bytes, m_wrap->room, m_wrap->width);
}

std::uint32_t RowLayout::lay_out_line(std::size_t line) {
    const std::size_t length = m_doc.row_end(line) - m_doc.row_start(line);
    if (length == 0) return 1;
    std::vector<std::size_t> starts = wrap_line(line);
    const auto n = static_cast<std::uint32_t>(starts.size());
    if (length >= kLongLine && n > 1) m_long[line] = std::move(starts);
    return n;
}

const std::vector<std::size_t>& RowLayout::starts_of(std::size_t line,
                                                     std::vector<std::size_t>& scratch) const {
    if (const auto it = m_long.find(line); it != m_long.end()) return it->second;
    scratch = m_counts[line] == 1 ? std::vector<std::size_t>{0} : wrap_line(line);
    return scratch;
}

void RowLayout::update(const Change& c) {
    const std::size_t first = m_doc.row_of(c.start);
    // One byte further: a CR at the end of the new bytes may pair with the LF after them.
    const std::size_t last = m_doc.row_of(std::min(m_doc.size(), c.start + c.inserted + 1));
    for (std::size_t l = first; l <= last; ++l)
        m_longest = std::max(m_longest, m_doc.row_end(l) - m_doc.row_start(l));
    if (!m_wrap) return;
    const auto delta = static_cast<std::ptrdiff_t>(m_doc.row_count()) -
                       static_cast<std::ptrdiff_t>(m_counts.size());
    const std::size_t old_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) - delta);
    if (delta == 0 && first == last) {
        const std::uint32_t before = m_counts[first];
        if (m_long.contains(first)) {
            update_long_line(first, c);
        } else {
            m_counts[first] = lay_out_line(first);
        }
        tree_add(first, static_cast<std::int64_t>(m_counts[first]) - before);
        return;
    }
    // Lines after the change keep their row starts under their new numbers.
    std::map<std::size_t, std::vector<std::size_t>> kept;
    for (auto& [line, starts] : m_long) {
        if (line < first) kept.emplace(line, std::move(starts));
        else if (line > old_last) kept.emplace(line + static_cast<std::size_t>(delta), std::move(starts));
    }
    m_long = std::move(kept);
    std::vector<std::uint32_t> fresh;
    fresh.reserve(last - first + 1);
    for (std::size_t l = first; l <= last; ++l) fresh.push_back(lay_out_line(l));
    const auto at = m_counts.begin() + static_cast<std::ptrdiff_t>(first);
    m_counts.erase(at, m_counts.begin() + static_cast<std::ptrdiff_t>(old_last) + 1);
    m_counts.insert(m_counts.begin() + static_cast<std::ptrdiff_t>(first), fresh.begin(), fresh.end());
    build_tree();
}

void RowLayout::update_long_line(std::size_t line, const Change& c) {
    std::vector<std::size_t>& old = m_long[line];
    const std::size_t line_start = m_doc.row_start(line);
    const std::size_t length = m_doc.row_end(line) - line_start;
    const std::size_t p = c.start - line_start;
    const std::size_t edit_end = p + c.inserted;
    // The row before the changed one may take up what now fits at its end.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(old.begin(), old.end(), p) - old.begin()) - 1;
    if (k > 0) --k;
    std::vector<std::size_t> fresh(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    std::size_t pos = old[k];
    std::size_t window = 64 * 1024;
    Bytes chunk;
    std::size_t chunk_start = 0;
    auto load = [&] {
        chunk_start = pos;
        chunk = m_doc.read({line_start + pos, line_start + std::min(length, pos + window)});
    };
    load();
    bool met = false;
    while (pos < length) {
        std::size_t end = chunk_start + wrap_row_end(chunk, pos - chunk_start, m_wrap->room, m_wrap->width);
        if (end == chunk_start + chunk.size() && end < length) {
            window *= 2;  // the row may go on past the bytes read
            load();
            continue;
        }
        if (end >= length) break;
        fresh.push_back(end);
        pos = end;
        if (end >= edit_end) {
            const std::size_t was = end - c.inserted + c.removed;
            const auto it = std::lower_bound(old.begin() + static_cast<std::ptrdiff_t>(k), old.end(), was);
            if (it != old.end() && *it == was) {
                for (auto j = it + 1; j != old.end(); ++j) fresh.push_back(*j + c.inserted - c.removed);
                met = true;
                break;
            }
        }
        if (pos - chunk_start > window / 2) load();
    }
    (void)met;
    m_counts[line] = static_cast<std::uint32_t>(fresh.size());
    if (length >= kLongLine && fresh.size() > 1) {
        old = std::move(fresh);
    } else {
        m_long.erase(line);
    }
}

void RowLayout::build_tree() {
    const std::size_t n = m_counts.size();
    m_tree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_counts[i - 1];
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) m_tree[parent] += m_tree[i];
    }
}

void RowLayout::tree_add(std::size_t line, std::int64_t delta) {
    for (std::size_t i = line + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] = static_cast<std::uint64_t>(static_cast<std::int64_t>(m_tree[i]) + delta);
}

std::uint64_t RowLayout::rows_before(std::size_t line) const {
    std::uint64_t sum = 0;
    for (std::size_t i = line; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
    return sum;
}

std::size_t RowLayout::row_count() const {
    return m_wrap ? static_cast<std::size_t>(rows_before(m_counts.size())) : m_doc.row_count();
}

std::size_t RowLayout::line_of_row(std::size_t row) const {
    if (!m_wrap) return row;
    // The last line whose rows before it are at most row.
    std::size_t pos = 0;
    std::uint64_t left = row;
    for (std::size_t step = std::bit_floor(m_counts.size()); step > 0; step >>= 1) {
        if (pos + step < m_tree.size() && m_tree[pos + step] <= left) {
            pos += step;
            left -= m_tree[pos];
        }
    }
    return std::min(pos, m_counts.size() - 1);
}

std::size_t RowLayout::first_row_of_line(std::size_t line) const {
    return m_wrap ? static_cast<std::size_t>(rows_before(line)) : line;
}

std::size_t RowLayout::row_start(std::size_t row) const {
    const std::size_t line = line_of_row(row);
    const std::size_t k = row - first_row_of_line(line);
    if (k == 0) return m_doc.row_start(line);
    std::vector<std::size_t> scratch;
    return m_doc.row_start(line) + starts_of(line, scratch)[k];
}

std::size_t RowLayout::row_end(std::size_t row) const {
    const std::size_t line = line_of_row(row);
    const std::size_t k = row - first_row_of_line(line);
    if (!m_wrap || k + 1 >= m_counts[line]) return m_doc.row_end(line);
    std::vector<std::size_t> scratch;
    return m_doc.row_start(line) + starts_of(line, scratch)[k + 1];
}

std::size_t RowLayout::row_of(std::size_t offset) const {
    const std::size_t line = m_doc.row_of(offset);
    const std::size_t first = first_row_of_line(line);
    if (!m_wrap || m_counts[line] == 1) return first;
    std::vector<std::size_t> scratch;
    const std::vector<std::size_t>& starts = starts_of(line, scratch);
    const std::size_t rel = offset - m_doc.row_start(line);
    return first + static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), rel) - starts.begin()) - 1;
}

}  // namespace kelpo
