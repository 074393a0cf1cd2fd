#pragma once
// Display rows of many lines at once, on several threads (no Qt). The width table is only
// read there: a line holding a character the table has not measured yet is left to the caller,
// which measures it on its own thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/char_widths.h"
#include "text/bytes.h"

namespace kelpo {

struct MeasuredLine {
    std::uint32_t rows = 1;
    bool needs_measure = false;       // a character of it is not in the table yet
    std::vector<std::size_t> starts;  // its row starts, for a line of long_line bytes or more
};

// What wrap_row_starts gives each line at room, as counts (and, for long lines, the starts),
// spread over up to `threads` threads including the caller's.
std::vector<MeasuredLine> wrap_lines(const std::vector<BytesView>& lines, double room,
                                      const CharWidths& widths, std::size_t long_line,
                                      unsigned threads);

}  // namespace kelpo
