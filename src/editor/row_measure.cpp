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

// Splits the run's lines off text and wraps each into out[0, run.count).
void wrap_run(BytesView text, LineRun run, double room, const CharWidths& widths, std::size_t long_line,
              MeasuredLine* out) {
    std::size_t from = run.offset;
    for (std::size_t k = 0; k < run.count; ++k) {
        std::size_t end = text.size();  // the text's last line has no break
        for (std::size_t lf = from; lf < text.size(); ++lf) {
            const void* p = std::memchr(text.data() + lf, '\n', text.size() - lf);
            if (!p) break;
            lf = static_cast<std::size_t>(static_cast<const char*>(p) - text.data());
            if (lf > from && text[lf - 1] == '\r') {
                end = lf - 1;
                break;
            }
        }
        const BytesView line = text.substr(from, end - from);
        const MeasuredWidths width{widths};
        MeasuredLine& m = out[k];
        m.bytes = line;
        if (line.size() < long_line) {
            for (std::size_t at = 0; (at = wrap_row_end(line, at, room, width)) < line.size();) ++m.rows;
        } else {
            m.starts = wrap_row_starts(line, room, width);
            m.rows = static_cast<std::uint32_t>(m.starts.size());
        }
        m.needs_measure = width.missing;
        from = std::min(text.size(), end + 2);
    }
}

}  // namespace

std::vector<MeasuredLine> wrap_lines(BytesView text, const std::vector<LineRun>& runs, double room,
                                     const CharWidths& widths, std::size_t long_line) {
    std::size_t total = 0;
    for (const LineRun& r : runs) total += r.count;
    std::vector<MeasuredLine> out(total);
    std::vector<std::jthread> workers;
    MeasuredLine* at = out.data();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < runs.size()) {
            workers.emplace_back([=, &widths] { wrap_run(text, runs[i], room, widths, long_line, at); });
        } else {
            wrap_run(text, runs[i], room, widths, long_line, at);
        }
        at += runs[i].count;
    }
    workers.clear();  // joins them
    return out;
}

}  // namespace kelpo
