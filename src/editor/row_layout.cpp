/*
 * Translates between display rows and byte offsets by combining the document's line index with a
 * row count for each hard line. Measuring goes through lay_out_line, through wrap_lines for
 * threaded batches, or through update_long_line for an edit inside a long line, and the counts end
 * up in m_rows. Lookups find the line first, then the place inside it from row starts that are
 * either kept or wrapped again on demand. update() needs the document to hold the edit already
 * while m_rows still describes the text before it; the difference between the two line counts
 * tells which old lines were replaced.
 */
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
    // A failed call counts as one processor, which keeps lay_out_more on the calling thread.
    const int n = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return static_cast<unsigned>(std::clamp(n, 1, 8));
}

}  // namespace

RowLayout::RowLayout(const Document& doc, std::size_t measure_now, std::size_t parallel_from)
    : m_doc(doc), m_measure_now(measure_now), m_parallel_from(parallel_from), m_threads(usable_processors()) {
    rebuild();
}

void RowLayout::set_wrap(std::optional<WrapSettings> wrap) {
    m_wrap = std::move(wrap);
    // The new width table may still be empty, so the first threaded batches are kept small until
    // one of them shows otherwise.
    m_widths_cold = true;
    rebuild();
}

// With wrap off m_rows stays empty, so complete() holds at once, and the text is read through for
// its longest line. With wrap on nothing is read here. The range 0 to lines - 1 needs a document
// that counts at least one line even when empty.
void RowLayout::rebuild() {
    m_rows.assign(0);
    m_longest = 0;
    m_longest_line = 0;
    m_next = 0;
    const std::size_t lines = m_doc.row_count();
    if (!m_wrap) {
        m_lines = lines;
        scan_lines(0, lines - 1,
                   [this](std::size_t line, BytesView bytes) { note_length(line, bytes.size()); });
        return;
    }
    m_rows.assign(lines);
}

void RowLayout::set_measured(std::size_t line, BytesView bytes) {
    // Must come before lay_out_line, which stores starts only for a long line of several rows:
    // without the drop a line that no longer qualifies would keep stale starts, and a later drop
    // would discard the new ones.
    m_rows.drop_starts(line);
    m_rows.set(line, lay_out_line(line, bytes));
}

void RowLayout::lay_out_more(std::size_t budget) {
    if (!m_wrap) return;
    const std::size_t lines = m_rows.size();
    while (m_rows.unmeasured() > 0 && budget > 0) {
        m_next = m_rows.first_unmeasured(m_next);
        if (m_next >= lines) break;
        // A run of unmeasured lines, read in chunks, their counts set at once.
        // The run ends at the line that holds the budget's last byte, at a measured line or
        // after 2^18 lines, whichever comes first.
        const std::size_t start = m_doc.row_start(m_next);
        // While the width table is still filling, most lines hold a character it lacks and are
        // wrapped on this thread: such a batch stays small.
        const std::size_t batch = m_widths_cold ? std::min(budget, kColdBatchBytes) : budget;
        // The inner min keeps the sum from overflowing when finish() passes SIZE_MAX: with start
        // 100 and a text of 1000 bytes it gives 1100, which the outer min cuts to 1000, the text's
        // end.
        const std::size_t budget_line =
            m_doc.row_of(std::min(m_doc.size(), start + std::min(batch, m_doc.size())));
        // Starting at m_next means at least one line is taken per turn, so a line larger than the
        // budget still gets measured and the loop advances.
        std::size_t last = m_next;
        while (last < budget_line && last + 1 < lines && !m_rows.measured(last + 1) &&
               last - m_next < (1u << 18))
            ++last;
        const std::size_t bytes = m_doc.row_end(last) - start;
        std::vector<std::uint32_t> counts;
        counts.reserve(last - m_next + 1);
        // Counts are stored by position, so both layout methods have to call this once per line
        // and in order. The 2 stands for the line's CR LF and makes empty lines use up budget too;
        // the min stops the unsigned budget at zero.
        const auto take = [&](std::size_t, std::uint32_t rows, std::size_t size) {
            counts.push_back(rows);
            budget -= std::min(budget, size + 2);
        };
        // A single line cannot be divided among threads, however long it is.
        if (m_threads > 1 && last > m_next && bytes >= m_parallel_from) {
            lay_out_on_threads(m_next, last, take);
        } else {
            lay_out_in_order(m_next, last, take);
        }
        m_rows.set_run(m_next, counts);
        m_next = last + 1;
    }
}

void RowLayout::lay_out_in_order(std::size_t first, std::size_t last, const TakeRows& take) {
    m_rows.drop_starts(first, last);
    scan_lines(first, last,
               [&](std::size_t line, BytesView b) { take(line, lay_out_line(line, b), b.size()); });
}

void RowLayout::lay_out_on_threads(std::size_t first, std::size_t last, const TakeRows& take) {
    // The lines as one text (the document's own bytes while it is one piece), cut into a run
    // of lines for each thread, which split and wrap their run while only reading it.
    const std::size_t start = m_doc.row_start(first);
    // Declared outside the branch because text may view it until the end of the method.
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
        // Rounding down at both ends makes neighbouring runs meet without gaps: 10 lines on 4
        // threads are cut at 0, 2, 5, 7 and 10, giving runs of 2, 3, 2 and 3. As threads never
        // exceeds lines, no run is empty.
        const std::size_t a = first + lines * t / threads, b = first + lines * (t + 1) / threads;
        runs.push_back({m_doc.row_start(a) - start, b - a});
    }
    MeasuredLines measured = wrap_lines(text, runs, m_wrap->room, *m_wrap->width, kLongLine);
    m_rows.drop_starts(first, last);
    const std::vector<MeasuredLine>& rows = measured.lines;
    const auto unmeasured =
        std::count_if(rows.begin(), rows.end(), [](const MeasuredLine& m) { return m.needs_measure; });
    // More than a quarter must be left over for the table to count as cold: 26 of 100 lines do it,
    // 25 do not. The next batch is then limited to kColdBatchBytes.
    m_widths_cold = static_cast<std::size_t>(unmeasured) * 4 > rows.size();
    // Walks long_lines in step with rows, which relies on its entries being sorted by index and on
    // none belonging to a line that needs_measure, since the cursor would stop there.
    auto kept = measured.long_lines.begin();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::size_t line = first + k;
        const BytesView bytes = text.substr(rows[k].offset, rows[k].size);
        if (rows[k].needs_measure) {
            take(line, lay_out_line(line, bytes), bytes.size());
            continue;
        }
        if (kept != measured.long_lines.end() && kept->index == k)
            m_rows.set_starts(line, std::move(kept++->starts));
        take(line, rows[k].rows, bytes.size());
    }
}

void RowLayout::measure_lines(std::size_t first, std::size_t last) {
    // The size check also protects the subtraction below from wrapping around at zero.
    if (!m_wrap || m_rows.size() == 0) return;
    last = std::min(last, m_rows.size() - 1);
    for (std::size_t line = first; line <= last; ++line) {
        if (m_rows.measured(line)) continue;
        set_measured(line, m_doc.read({m_doc.row_start(line), m_doc.row_end(line)}));
    }
}

void RowLayout::measure_rows_from(std::size_t first, std::size_t rows) {
    if (!m_wrap) return;
    std::size_t held = 0;
    for (std::size_t line = first; line < m_rows.size() && held < rows; ++line) {
        // Measured before its rows are read, as an unmeasured line would count as one. For rows =
        // 5 and lines of 3, 1 and 4 rows, the loop stops after the third with 8 held.
        measure_lines(line, line);
        held += m_rows.rows(line);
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
        // True when the chunk reaches the end of line last, so a line without a break in it is
        // complete rather than cut off.
        const bool whole = at + chunk.size() == end;
        std::size_t from = 0;
        for (;;) {
            std::size_t lf = from;
            const char* p = nullptr;
            // Only an LF right after a CR ends a line; a lone LF is part of the text. In
            // "a\nb\r\nc" the LF at 1 is passed over and the one at 4 accepted, so the line is
            // bytes 0 to 3 and the next begins at 5.
            while ((p = static_cast<const char*>(std::memchr(chunk.data() + lf, '\n', chunk.size() - lf)))) {
                lf = static_cast<std::size_t>(p - chunk.data());
                if (lf > from && chunk[lf - 1] == '\r') break;
                ++lf;
                p = nullptr;
            }
            if (!p && !whole) break;  // the line goes on past the chunk
            const std::size_t stop = p ? lf - 1 : chunk.size();
            // The view points into the chunk and is valid only during the call.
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
            // Goes back to the start of the unfinished line, so its first part is read again. This
            // also brings together a CR and LF that the chunk's end had separated.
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

// Neither records the count nor removes old starts; callers do both. Needs wrap to be on.
std::uint32_t RowLayout::lay_out_line(std::size_t line, BytesView bytes) {
    if (bytes.size() < kLongLine) {
        std::uint32_t n = 1;
        // Each end short of the line's length starts another row: ends at 4, 8 and 10 in a 10-byte
        // line give 3. An empty line gives 1.
        for (std::size_t at = 0; (at = wrap_row_end(bytes, at, m_wrap->room, *m_wrap->width)) < bytes.size();)
            ++n;
        return n;
    }
    std::vector<std::size_t> starts = wrap_row_starts(bytes, m_wrap->room, *m_wrap->width);
    const auto n = static_cast<std::uint32_t>(starts.size());
    if (n > 1) m_rows.set_starts(line, std::move(starts));
    return n;
}

const std::vector<std::size_t>& RowLayout::starts_of(std::size_t line,
                                                     std::vector<std::size_t>& scratch) const {
    // The reference leads into m_rows or into scratch, so it holds only until that one changes. An
    // unmeasured line yields the single start 0, in agreement with its count of one.
    if (const auto* kept = m_rows.starts(line)) return *kept;
    scratch = m_rows.rows(line) == 1 ? std::vector<std::size_t>{0} : wrap_line(line);
    return scratch;
}

void RowLayout::update(const Change& c) {
    const std::size_t first = m_doc.row_of(c.start);
    // One byte further: a CR at the end of the new bytes may pair with the LF after them.
    const std::size_t last = m_doc.row_of(std::min(m_doc.size(), c.start + c.inserted + 1));
    // Can be worked out from the old counts because the lines before first are unaffected by the
    // edit. The open end stands until a case below proves that later rows stay put.
    m_touched = {first_row_of_line(first), std::nullopt};
    if (!m_wrap) {
        const std::size_t lines = m_doc.row_count();
        const auto delta = static_cast<std::ptrdiff_t>(lines) - static_cast<std::ptrdiff_t>(m_lines);
        const auto old_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) - delta);
        m_lines = lines;
        if (delta == 0 && first == last) m_touched.last = first;
        // Here lines - delta is the old line count, so the test asks whether the edit spans the
        // whole text before and after.
        if (first == 0 && last + 1 == lines && old_last + 1 == lines - delta) {
            m_longest = 0;  // a new text
            m_longest_line = 0;
        } else if (m_longest_line > old_last) {
            m_longest_line = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_longest_line) + delta);
        } else if (m_longest_line >= first) {
            // m_longest is not lowered, as finding the true maximum would mean reading the other
            // lines again.
            m_longest_line = first;
        }
        // A few lines are measured from their ends, so a keystroke in a long line reads nothing.
        if (last - first < 1024) {
            for (std::size_t l = first; l <= last; ++l) note_length(l, m_doc.row_end(l) - m_doc.row_start(l));
        } else {
            scan_lines(first, last,
                       [this](std::size_t line, BytesView bytes) { note_length(line, bytes.size()); });
        }
        return;
    }
    const auto delta =
        static_cast<std::ptrdiff_t>(m_doc.row_count()) - static_cast<std::ptrdiff_t>(m_rows.size());
    const std::size_t old_last = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) - delta);
    if (delta == 0 && first == last) {
        if (!m_rows.measured(first)) return;  // measured when it is shown
        const std::uint32_t before = m_rows.rows(first);
        if (m_rows.starts(first)) {
            update_long_line(first, c);
        } else {
            m_rows.set(first, lay_out_line(first));
            // With the same number of rows nothing below moves: a line at row 7 that had 3 rows
            // and still has 3 ends the change at row 9.
            if (m_rows.rows(first) == before) m_touched.last = m_touched.first + before - 1;
        }
        return;
    }
    // The changed lines take the place of the old ones; those after keep their counts and
    // row starts. A few are measured now; many (a load, a whole-text command) later.
    const std::size_t fresh_lines = last - first + 1;
    if (first == 0 && old_last + 1 == m_rows.size()) m_rows.assign(fresh_lines);  // a new text
    else m_rows.replace(first, old_last - first + 1, fresh_lines);
    if (fresh_lines <= m_measure_now) {
        std::vector<std::uint32_t> fresh;
        fresh.reserve(fresh_lines);
        scan_lines(first, last,
                   [&](std::size_t line, BytesView bytes) { fresh.push_back(lay_out_line(line, bytes)); });
        m_rows.set_run(first, fresh);
    }
    // Lines from first on may be unmeasured again, and the next search must not start past them.
    m_next = std::min(m_next, first);
}

void RowLayout::update_long_line(std::size_t line, const Change& c) {
    std::vector<std::size_t>& old = *m_rows.starts(line);
    const std::size_t line_start = m_doc.row_start(line);
    const std::size_t length = m_doc.row_end(line) - line_start;
    const std::size_t p = c.start - line_start;
    const std::size_t edit_end = p + c.inserted;
    // The row before the changed one may take up what now fits at its end.
    std::size_t k = static_cast<std::size_t>(std::upper_bound(old.begin(), old.end(), p) - old.begin()) - 1;
    // With old starts 0, 100, 200 and a change at 150, the lookup gives row 1 and this steps back
    // to row 0. Starts up to k are kept as they are.
    if (k > 0) --k;
    std::vector<std::size_t> fresh(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    std::size_t pos = old[k];
    std::size_t window = 64 * 1024;
    const std::size_t line_row = m_touched.first;
    m_touched = {line_row + k, std::nullopt};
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
        // An end that coincides with the chunk's end may come from the missing bytes rather than
        // from the width, so the row is wrapped again from pos with more text.
        if (end == chunk_start + chunk.size() && end < length) {
            window *= 2;  // the row may go on past the bytes read
            load();
            continue;
        }
        if (end >= length) break;
        fresh.push_back(end);
        pos = end;
        if (end >= edit_end) {
            // Translates the new end to its offset before the edit, which is valid only from
            // edit_end on. With old starts 0, 100, 200, 300 and 3 bytes inserted at 150, a new end
            // at 203 maps to 200, an old start; the remaining 300 is then copied as 303.
            const std::size_t was = end - c.inserted + c.removed;
            const auto it = std::lower_bound(old.begin() + static_cast<std::ptrdiff_t>(k), old.end(), was);
            if (it != old.end() && *it == was) {
                // From here on the rows are the old ones; if as many come before, they stay put.
                const std::size_t same = fresh.size() - 1;
                if (static_cast<std::size_t>(it - old.begin()) == same) m_touched.last = line_row + same - 1;
                for (auto j = it + 1; j != old.end(); ++j) fresh.push_back(*j + c.inserted - c.removed);
                break;
            }
        }
        if (pos - chunk_start > window / 2) load();
    }
    const auto rows = static_cast<std::uint32_t>(fresh.size());
    // The wrap points never met the old ones at the same row, but an equal count still leaves the
    // rows after this line in place.
    if (!m_touched.last && rows == old.size()) m_touched.last = line_row + rows - 1;
    if (length >= kLongLine && rows > 1) {
        old = std::move(fresh);
    } else {
        // This leaves old dangling, which is why the row count was taken beforehand.
        m_rows.drop_starts(line);
    }
    m_rows.set(line, rows);
}

std::size_t RowLayout::row_count() const {
    return m_wrap ? static_cast<std::size_t>(m_rows.total()) : m_doc.row_count();
}

std::size_t RowLayout::line_of_row(std::size_t row) const { return m_wrap ? m_rows.line_of_row(row) : row; }

std::size_t RowLayout::first_row_of_line(std::size_t line) const {
    return m_wrap ? static_cast<std::size_t>(m_rows.rows_before(line)) : line;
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
    // A line's last row ends with the line, which needs no row starts; other rows end where the
    // next one begins.
    if (!m_wrap || k + 1 >= m_rows.rows(line)) return m_doc.row_end(line);
    std::vector<std::size_t> scratch;
    return m_doc.row_start(line) + starts_of(line, scratch)[k + 1];
}

std::size_t RowLayout::row_of(std::size_t offset) const {
    const std::size_t line = m_doc.row_of(offset);
    const std::size_t first = first_row_of_line(line);
    if (!m_wrap || m_rows.rows(line) == 1) return first;
    std::vector<std::size_t> scratch;
    const std::vector<std::size_t>& starts = starts_of(line, scratch);
    const std::size_t rel = offset - m_doc.row_start(line);
    // Finds the last start not past rel: with starts 0, 40, 80, offset 39 is in row 0 and offset
    // 40 in row 1.
    return first +
           static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), rel) - starts.begin()) - 1;
}

void RowLayout::for_each_row(const std::function<void(BytesView, bool)>& f) const {
    std::vector<std::size_t> scratch;
    scan_lines(0, m_doc.row_count() - 1, [&](std::size_t line, BytesView bytes) {
        // The measured test is needed because an unmeasured line also reports one row, though it
        // may wrap into several.
        if (!m_wrap || (m_rows.measured(line) && m_rows.rows(line) == 1)) return f(bytes, false);
        const auto* kept = m_rows.starts(line);
        if (!kept) scratch = wrap_row_starts(bytes, m_wrap->room, *m_wrap->width);
        const std::vector<std::size_t>& starts = kept ? *kept : scratch;
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const bool more = k + 1 < starts.size();
            const std::size_t end = more ? starts[k + 1] : bytes.size();
            f(bytes.substr(starts[k], end - starts[k]), more);
        }
    });
}

}  // namespace kelpo
