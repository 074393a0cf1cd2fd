#include "editor/row_measure.h"

#include <algorithm>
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

void measure_range(const std::vector<BytesView>& lines, std::size_t from, std::size_t to, double room,
                   const CharWidths& widths, std::size_t long_line, std::vector<MeasuredLine>& out) {
    for (std::size_t k = from; k < to; ++k) {
        const BytesView line = lines[k];
        const MeasuredWidths width{widths};
        MeasuredLine& m = out[k];
        if (line.size() < long_line) {
            for (std::size_t at = 0; (at = wrap_row_end(line, at, room, width)) < line.size();) ++m.rows;
        } else {
            m.starts = wrap_row_starts(line, room, width);
            m.rows = static_cast<std::uint32_t>(m.starts.size());
        }
        m.needs_measure = width.missing;
    }
}

}  // namespace

std::vector<MeasuredLine> wrap_lines(const std::vector<BytesView>& lines, double room,
                                      const CharWidths& widths, std::size_t long_line,
                                      unsigned threads) {
    std::vector<MeasuredLine> out(lines.size());
    std::size_t total = 0;
    for (const BytesView l : lines) total += l.size() + 1;
    // Contiguous ranges of about equal bytes, the last one on this thread.
    std::vector<std::jthread> workers;
    const std::size_t share = total / std::max(1u, threads) + 1;
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t to = from, bytes = 0;
        while (to < lines.size() && bytes < share) bytes += lines[to++].size() + 1;
        if (to == lines.size()) {
            measure_range(lines, from, to, room, widths, long_line, out);
        } else {
            workers.emplace_back([&, from, to] { measure_range(lines, from, to, room, widths, long_line, out); });
        }
        from = to;
    }
    workers.clear();  // joins them
    return out;
}

}  // namespace kelpo
