/*
 * Splits runs of a text into CR LF lines and counts the display rows each line wraps to, one
 * thread per run. wrap_lines sizes the output first, gives each run its own stretch of it and its
 * own list of long lines, joins the threads and appends the lists in run order. The shared width
 * table is only asked, through a functor that notes characters it lacks, so such a line is flagged
 * and left unfinished.
 */
#include "editor/row_measure.h"

#include <cstring>
#include <thread>

#include "editor/wrap.h"

namespace kelpo {

namespace {

// The table's widths, and whether a character asked for was not measured yet (then 0).
struct MeasuredWidths {
    const CharWidths& widths;
    mutable bool missing = false;
    double operator()(BytesView ch, double x) const {
        const auto w = widths.measured(ch, x);
        if (!w) missing = true;
        return w.value_or(0.0);
    }
};

// Splits the run's lines off text and wraps each into out[0, run.count); the starts of its
// long lines go to long_lines, numbered from first.
void wrap_run(BytesView text, LineRun run, double room, const CharWidths& widths, std::size_t long_line,
              MeasuredLine* out, std::size_t first, std::vector<LongLineStarts>& long_lines) {
    std::size_t from = run.offset;
    for (std::size_t k = 0; k < run.count; ++k) {
        std::size_t end = text.size();  // the text's last line has no break
        for (std::size_t lf = from; lf < text.size(); ++lf) {
            const void* p = std::memchr(text.data() + lf, '\n', text.size() - lf);
            if (!p) break;
            lf = static_cast<std::size_t>(static_cast<const char*>(p) - text.data());
            // The CR must lie in this line to count. For ab CR LF cd from 0, the LF is at 3, so
            // end is 2 and the next line starts at 4.
            if (lf > from && text[lf - 1] == '\r') {
                end = lf - 1;
                break;
            }
        }
        const BytesView line = text.substr(from, end - from);
        const MeasuredWidths width{widths};
        MeasuredLine& m = out[k];
        m.offset = static_cast<std::uint32_t>(from);
        m.size = static_cast<std::uint32_t>(line.size());
        // rows is 1 by default, so only row ends before the line's end are counted and an empty
        // line keeps one row.
        if (line.size() < long_line) {
            for (std::size_t at = 0; (at = wrap_row_end(line, at, room, width)) < line.size();) ++m.rows;
        } else {
            std::vector<std::size_t> starts = wrap_row_starts(line, room, width);
            m.rows = static_cast<std::uint32_t>(starts.size());
            // Starts found with a missing width took it as 0, so they are not kept.
            if (starts.size() > 1 && !width.missing) long_lines.push_back({first + k, std::move(starts)});
        }
        m.needs_measure = width.missing;
        from = std::min(text.size(), end + 2);
    }
}

}  // namespace

MeasuredLines wrap_lines(BytesView text, const std::vector<LineRun>& runs, double room,
                         const CharWidths& widths, std::size_t long_line) {
    std::size_t total = 0;
    for (const LineRun& r : runs) total += r.count;
    MeasuredLines out;
    // Sized before any thread starts, as the workers write through pointers into it.
    out.lines.resize(total);
    std::vector<std::vector<LongLineStarts>> long_lines(runs.size());  // one per thread
    // Declared after the buffers, so an exception joins the threads before the buffers are
    // destroyed.
    std::vector<std::jthread> workers;
    std::size_t first = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        MeasuredLine* at = out.lines.data() + first;
        std::vector<LongLineStarts>& mine = long_lines[i];
        if (i + 1 < runs.size()) {
            workers.emplace_back(
                [=, &widths, &mine] { wrap_run(text, runs[i], room, widths, long_line, at, first, mine); });
        } else {
            wrap_run(text, runs[i], room, widths, long_line, at, first, mine);
        }
        first += runs[i].count;
    }
    workers.clear();  // joins them
    for (auto& run : long_lines)
        for (auto& l : run) out.long_lines.push_back(std::move(l));
    return out;
}

}  // namespace kelpo
