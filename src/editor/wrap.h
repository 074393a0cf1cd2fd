#pragma once
// Where the display rows of one hard line break when word wrap is on (no Qt).
//
// A line is read as GBK characters and four-byte forms from its start. Breaks fall after a
// space or tab (spaces hang past the right edge and never start a row), before and after every
// character that starts with a byte of 0x80 and above (CJK characters, four-byte forms, and
// bytes that are no character), and inside a run of other bytes
// only when that run alone is wider than the row. Every row holds at least one character.
//
// width(ch, x) is the width in pixels of the character ch (one, two or four bytes, never CR LF)
// whose left edge is x pixels from the start of its row; x matters for tabs only.

#include <cstddef>
#include <vector>

#include "editor/char_walk.h"
#include "text/bytes/bytes.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace wrap_detail {
inline std::size_t char_length(BytesView line, std::size_t i) { return gb18030_char_length(line, i); }
inline bool is_blank(unsigned char b) { return b == ' ' || b == '\t'; }
}  // namespace wrap_detail

// The end of the display row of line that starts at from (a character boundary before
// line.size()): the start of the next row, or line.size(). Always greater than from.
template <class Width>
std::size_t wrap_row_end(BytesView line, std::size_t from, double room, const Width& width) {
    const std::size_t n = line.size();
    const char* p = line.data();
    std::size_t brk = from;  // the last break at which the row may end; from: none yet
    double x = 0;
    for (std::size_t i = from; i < n;) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            const bool blank = wrap_detail::is_blank(b);
            const double w = width(BytesView(p + i, 1), x);
            if (!blank && x + w > room && i > from) return brk > from ? brk : i;
            x += w;
            ++i;
            if (blank) brk = i;
        } else {  // a break before and after it
            const std::size_t len = wrap_detail::char_length(line, i);
            const double w = width(BytesView(p + i, len), x);
            if (x + w > room && i > from) return i;
            x += w;
            i += len;
            brk = i;
        }
    }
    return n;
}

// The start of every display row of line, the first 0: one row for an empty line.
template <class Width>
std::vector<std::size_t> wrap_row_starts(BytesView line, double room, const Width& width) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; at < line.size();) {
        at = wrap_row_end(line, at, room, width);
        if (at < line.size()) starts.push_back(at);
    }
    return starts;
}

// The width of line[from, to) drawn from x = 0 (from a character boundary).
template <class Width>
double text_width(BytesView line, std::size_t from, std::size_t to, const Width& width) {
    return walk_chars(line, from, to, 0, width, [](const RowChar&) { return true; }).x;
}

}  // namespace kelpo
