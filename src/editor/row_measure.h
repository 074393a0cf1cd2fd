#pragma once
// Display rows of many lines at once, on several threads (no Qt). The width table is only
// read there: a line holding a character the table has not measured yet is left to the caller,
// which measures it on its own thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/char_widths.h"
#include "text/bytes/bytes.h"

namespace kelpo {

// 16 bytes a line, since a batch holds hundreds of thousands of them (a text is below 4 GiB).
struct MeasuredLine {
    std::uint32_t offset = 0;  // where the line starts in the text
    std::uint32_t size = 0;    // its bytes, without its CR LF
    std::uint32_t rows = 1;
    bool needs_measure = false;  // a character of it is not in the table yet
};

// The row starts of a line of long_line bytes or more that wraps, by its index among the lines.
struct LongLineStarts {
    std::size_t index;
    std::vector<std::size_t> starts;
};

struct MeasuredLines {
    std::vector<MeasuredLine> lines;
    std::vector<LongLineStarts> long_lines;  // in order of index
};

// Lines that follow each other in a text: `count` of them from byte `offset`, every one but
// the text's last ended by CR LF (an LF at a line's front pairs with nothing).
struct LineRun {
    std::size_t offset;
    std::size_t count;
};

// The lines of the runs, in order, split and given what wrap_row_starts gives them at room (as
// counts, and for long lines the starts): each run on a thread of its own, the last on the
// caller's. The runs lie one after the other in text.
MeasuredLines wrap_lines(BytesView text, const std::vector<LineRun>& runs, double room,
                         const CharWidths& widths, std::size_t long_line);

}  // namespace kelpo
