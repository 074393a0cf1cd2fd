#pragma once
// Line routines shared by the whole-text commands. A cell is two bytes at 1-based
// positions 2k-1 and 2k; a wide byte is one of 0x80 or more.

#include <cstddef>

#include "text/bytes/line_list.h"

namespace kelpo {

// Each tab becomes 1-8 spaces, up to the next multiple of 8 bytes of the result.
Bytes expand_tabs(BytesView line);

// Puts a space before a wide byte that would land on the second half of a cell after a
// byte below 0x80, then pads to an even length, so double-byte characters fill whole
// cells: 61 D6 D0 -> 61 20 D6 D0, 78 -> 78 20, "" -> "".
Bytes pad_wide(BytesView line);
// pad_wide(line) appended to out.
void append_pad_wide(Bytes& out, BytesView line);

// pad_wide(line).size() and pad_wide(expand_tabs(line)).size(), without building either.
std::size_t pad_wide_length(BytesView line);
std::size_t normalised_length(BytesView line);

// Drops trailing 0x20 bytes, leaving one space of an all-space line; tabs stay.
Bytes trim_right_space(BytesView line);

// Replaces every row of lines by pad_wide(expand_tabs(row)), last row first, and returns
// the length of the widest result, at least 1.
std::size_t sourcememo_max_wide(LineList& lines);

}  // namespace kelpo
