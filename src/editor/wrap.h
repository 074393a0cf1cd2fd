#pragma once
// Where the display rows of one hard line break when word wrap is on (no Qt).
//
// A line is read as GBK characters from its start. Breaks fall after a space or tab (spaces
// hang past the right edge and never start a row), before and after every byte of 0x80 and
// above (CJK characters, and bytes that are no character), and inside a run of other bytes
// only when that run alone is wider than the row. Every row holds at least one character.

#include <cstddef>
#include <functional>
#include <vector>

#include "text/bytes.h"

namespace kelpo {

// Width in pixels of the character ch (one or two bytes, never CR LF) whose left edge is x
// pixels from the start of its row; x matters for tabs only.
using CharWidth = std::function<double(BytesView ch, double x)>;

// The end of the display row of line that starts at from (a character boundary before
// line.size()): the start of the next row, or line.size(). Always greater than from.
std::size_t wrap_row_end(BytesView line, std::size_t from, double room, const CharWidth& width);

// The start of every display row of line, the first 0: one row for an empty line.
std::vector<std::size_t> wrap_row_starts(BytesView line, double room, const CharWidth& width);

// The width of line[from, to) drawn from x = 0.
double text_width(BytesView line, std::size_t from, std::size_t to, const CharWidth& width);

}  // namespace kelpo
