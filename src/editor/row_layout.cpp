#include "editor/row_layout.h"

#include <sched.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "editor/row_measure.h"

namespace kelpo {

namespace {

// The processors this process may run on (its affinity, not the machine's count), at most 8.
unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return static_cast<unsigned>(std::clamp(n, 1, 8));
}

}  // namespace

RowLayout::RowLayout(const Document& doc, std::size_t measure_now, std::size_t parallel_from)
    : m_doc(doc),
      m_measure_now(measure_now),
      m_parallel_from(parallel_from),
      m_threads(usable_processors()) {
    rebuild();
}

void RowLayout::set_wrap(std::optional<WrapSettings> wrap) {
    m_wrap = std::move(wrap);
    m_widths_cold = true;
    rebuild();
}

void RowLayout::rebuild() {
    m_counts.clear();
    m_long.clear();
    m_tree.clear();
    m_longest = 0;
    m_measured.clear();
    m_pending = 0;
    m_next = 0;
    const std::size_t lines = m_doc.row_count();
    if (!m_wrap) {
        scan_lines(0, lines - 1, [this](std::size_t, BytesView bytes) { m_longest = std::max(m_longest, bytes.size()); });
        return;
    }
    m_counts.assign(lines, 1);
    m_measured.assign(lines, false);
    m_pending = lines;
    build_tree();
}

void RowLayout::set_measured(std::size_t line, BytesView bytes) {
    m_long.erase(line);
    const std::uint32_t n = lay_out_line(line, bytes);
    if (!m_measured[line]) {
        m_measured[line] = true;
        --m_pending;
    }
    const std::uint32_t before = m_counts[line];
    m_counts[line] = n;
    if (n != before) tree_add(line, static_cast<std::int64_t>(n) - before);
}

void RowLayout::lay_out_more(std::size_t budget) {
    if (!m_wrap) return;
    const std::size_t lines = m_counts.size();
    while (m_pending > 0 && budget > 0) {
        while (m_next < lines && m_measured[m_next]) ++m_next;
        if (m_next >= lines) break;
        // A run of unmeasured lines, read in chunks; many changes rebuild the tree at once.
        // The run ends at the line that holds the budget's last byte, at a measured line or
        // after 2^18 lines, whichever comes first.
        const std::size_t start = m_doc.row_start(m_next);
        // While the width table is still filling, most lines hold a character it lacks and are
        // wrapped on this thread: such a batch stays small.
        const std::size_t batch = m_widths_cold ? std::min(budget, kColdBatchBytes) : budget;
        const std::size_t budget_line = m_doc.row_of(std::min(m_doc.size(), start + std::min(batch, m_doc.size())));
        std::size_t last = m_next;
        while (last < budget_line && last + 1 < lines && !m_measured[last + 1] && last - m_next < (1u << 18)) ++last;
        const std::size_t bytes = m_doc.row_end(last) - start;
        // Only lines that wrap change their count: each is added to the tree, unless so many
        // change that building it anew costs less.
        std::vector<std::pair<std::size_t, std::int64_t>> changed;
        const auto take = [&](std::size_t line, std::uint32_t rows, std::size_t size) {
            const std::uint32_t before = m_counts[line];
            m_counts[line] = rows;
            m_measured[line] = true;
            --m_pending;
            budget -= std::min(budget, size + 2);
            if (rows != before) changed.emplace_back(line, static_cast<std::int64_t>(rows) - before);
        };
        if (m_threads > 1 && last > m_next && bytes >= m_parallel_from) {
            lay_out_on_threads(m_next, last, take);
        } else {
            lay_out_in_order(m_next, last, take);
        }
        if (changed.size() * static_cast<std::size_t>(std::bit_width(lines)) > lines) {
            build_tree();
        } else {
            for (const auto& [line, delta] : changed) tree_add(line, delta);
        }
        m_next = last + 1;
    }
}

void RowLayout::lay_out_in_order(std::size_t first, std::size_t last, const TakeRows& take) {
    scan_lines(first, last, [&](std::size_t line, BytesView b) {
        m_long.erase(line);
        take(line, lay_out_line(line, b), b.size());
    });
}

void RowLayout::lay_out_on_threads(std::size_t first, std::size_t last, const TakeRows& take) {
    // The lines as one text (the document's own bytes while it is one piece), cut into a run
    // of lines for each thread, which split and wrap their run while only reading it.
    const std::size_t start = m_doc.row_start(first);
    Bytes copy;
    BytesView text;
    if (const auto whole = m_doc.contiguous({start, m_doc.row_end(last)})) {
        text = *whole;
    } else {
        copy = m_doc.read({start, m_doc.row_end(last)});
        text = copy;
    }
    const std::size_t lines = last - first + 1;
    const std::size_t threads = std::min<std::size_t>(m_threads, lines);
    std::vector<LineRun> runs;
    for (std::size_t t = 0; t < threads; ++t) {
        const std::size_t a = first + lines * t / threads, b = first + lines * (t + 1) / threads;
        runs.push_back({m_doc.row_start(a) - start, b - a});
    }
    std::vector<MeasuredLine> rows = wrap_lines(text, runs, m_wrap->room, *m_wrap->width, kLongLine);
    const auto unmeasured = std::count_if(rows.begin(), rows.end(), [](const MeasuredLine& m) { return m.needs_measure; });
    m_widths_cold = static_cast<std::size_t>(unmeasured) * 4 > rows.size();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t line = first + k;
        m_long.erase(line);
        if (rows[k].needs_measure) {
            take(line, lay_out_line(line, rows[k].bytes), rows[k].bytes.size());
            continue;
        }
        if (rows[k].rows > 1 && !rows[k].starts.empty()) m_long[line] = std::move(rows[k].starts);
        take(line, rows[k].rows, rows[k].bytes.size());
    }
}

void RowLayout::measure_lines(std::size_t first, std::size_t last) {
    if (!m_wrap || m_counts.empty()) return;
    last = std::min(last, m_counts.size() - 1);
    for (std::size_t line = first; line <= last; ++line) {
        if (m_measured[line]) continue;
        set_measured(line, m_doc.read({m_doc.row_start(line), m_doc.row_end(line)}));
    }
}

void RowLayout::measure_rows_from(std::size_t first, std::size_t rows) {
    if (!m_wrap) return;
    std::size_t held = 0;
    for (std::size_t line = first; line < m_counts.size() && held < rows; ++line) {
        measure_lines(line, line);
        held += m_counts[line];
    }
}

void RowLayout::scan_lines(std::size_t first, std::size_t last,
                           const std::function<void(std::size_t, BytesView)>& f) const {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t line = first;
    std::size_t at = m_doc.row_start(first);
    const std::size_t end = m_doc.row_end(last);
    while (line <= last) {
        // A chunk starts at a line's start, so an LF at its front pairs with nothing.
        const Bytes chunk = m_doc.read({at, std::min(end, at + kChunk)});
        const bool whole = at + chunk.size() == end;
        std::size_t from = 0;
        for (;;) {
            std::size_t lf = from;
            const char* p = nullptr;
            while ((p = static_cast<const char*>(std::memchr(chunk.data() + lf, '\n', chunk.size() - lf)))) {
                lf = static_cast<std::size_t>(p - chunk.data());
                if (lf > from && chunk[lf - 1] == '\r') break;
                ++lf;
                p = nullptr;
            }
            if (!p && !whole) break;  // the line goes on past the chunk
            const std::size_t stop = p ? lf - 1 : chunk.size();
            f(line++, BytesView(chunk).substr(from, stop - from));
            if (!p) return;
            from = lf + 1;
            if (line > last) return;
        }
        if (from == 0) {  // one line longer than the chunk
            const std::size_t line_end = m_doc.row_end(line);
            f(line, m_doc.read({at, line_end}));
            if (++line > last) return;
            at = m_doc.row_start(line);
        } else {
            at += from;
        }
    }
}

std::vector<std::size_t> RowLayout::wrap_line(std::size_t line) const {
    const Bytes bytes = m_doc.read({m_doc.row_start(line), m_doc.row_end(line)});
    return wrap_row_starts(bytes, m_wrap->room, *m_wrap->width);
}

std::uint32_t RowLayout::lay_out_line(std::size_t line) {
    return lay_out_line(line, m_doc.read({m_doc.row_start(line), m_doc.row_end(line)}));
}

std::uint32_t RowLayout::lay_out_line(std::size_t line, BytesView bytes) {
    if (bytes.size() < kLongLine) {
        std::uint32_t n = 1;
        for (std::size_t at = 0; (at = wrap_row_end(bytes, at, m_wrap->room, *m_wrap->width)) < bytes.size();) ++n;
        return n;
    }
    std::vector<std::size_t> starts = wrap_row_starts(bytes, m_wrap->room, *m_wrap->width);
    const auto n = static_cast<std::uint32_t>(starts.size());
    if (n > 1) m_long[line] = std::move(starts);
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
    if (!m_wrap) {
        // A few lines are measured from their ends, so a keystroke in a long line reads nothing.
        if (last - first < 1024) {
            for (std::size_t l = first; l <= last; ++l) m_longest = std::max(m_longest, m_doc.row_end(l) - m_doc.row_start(l));
        } else {
            scan_lines(first, last, [this](std::size_t, BytesView bytes) { m_longest = std::max(m_longest, bytes.size()); });
        }
        return;
    }
    const auto delta = static_cast<std::ptrdiff_t>(m_doc.row_count()) -
                       static_cast<std::ptrdiff_t>(m_counts.size());
    const std::size_t old_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) - delta);
    if (delta == 0 && first == last) {
        if (!m_measured[first]) return;  // measured when it is shown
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
    // A few changed lines are measured now; many (a load, a whole-text command) later.
    const std::size_t fresh_lines = last - first + 1;
    const bool now = fresh_lines <= m_measure_now;
    std::vector<std::uint32_t> fresh(fresh_lines, 1);
    if (now) {
        scan_lines(first, last, [&](std::size_t line, BytesView bytes) { fresh[line - first] = lay_out_line(line, bytes); });
    }
    const auto from = static_cast<std::ptrdiff_t>(first), to = static_cast<std::ptrdiff_t>(old_last) + 1;
    const auto unmeasured = static_cast<std::size_t>(std::count(m_measured.begin() + from, m_measured.begin() + to, false));
    m_counts.erase(m_counts.begin() + from, m_counts.begin() + to);
    m_counts.insert(m_counts.begin() + from, fresh.begin(), fresh.end());
    m_measured.erase(m_measured.begin() + from, m_measured.begin() + to);
    m_measured.insert(m_measured.begin() + from, fresh_lines, now);
    m_pending = m_pending - unmeasured + (now ? 0 : fresh_lines);
    m_next = std::min(m_next, first);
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
        // Up to a character boundary, so no character is cut at the chunk's end.
        chunk_start = pos;
        const std::size_t stop = line_start + std::min(length, pos + window);
        chunk = m_doc.read({line_start + pos, stop < line_start + length ? m_doc.char_start(stop) : stop});
    };
    load();
    while (pos < length) {
        std::size_t end = chunk_start + wrap_row_end(chunk, pos - chunk_start, m_wrap->room, *m_wrap->width);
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
                break;
            }
        }
        if (pos - chunk_start > window / 2) load();
    }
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

void RowLayout::for_each_row(const std::function<void(BytesView, bool)>& f) const {
    std::vector<std::size_t> scratch;
    scan_lines(0, m_doc.row_count() - 1, [&](std::size_t line, BytesView bytes) {
        if (!m_wrap || (m_measured[line] && m_counts[line] == 1)) return f(bytes, false);
        const auto kept = m_long.find(line);
        if (kept == m_long.end()) scratch = wrap_row_starts(bytes, m_wrap->room, *m_wrap->width);
        const std::vector<std::size_t>& starts = kept == m_long.end() ? scratch : kept->second;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const bool more = k + 1 < starts.size();
            const std::size_t end = more ? starts[k + 1] : bytes.size();
            f(bytes.substr(starts[k], end - starts[k]), more);
        }
    });
}

}  // namespace kelpo
