#pragma once
// The one walk over a row's characters (no Qt): drawing, hit testing, the caret's x, the x
// marks of long rows and the wrap's widths all cut and measure characters through it, so they
// agree on where every character starts and how wide it is.

#include <cstddef>

#include "text/bytes/bytes.h"
#include "text/gbk/gbk.h"

namespace kelpo {

// A character of a row: where it starts in the bytes walked, its bytes (one, a pair, a four-byte
// form, CR or LF never paired), its left edge and its width.
struct RowChar {
    std::size_t offset;
    BytesView bytes;
    double x;
    double width;
};

// Where a walk stopped: a character boundary and the x there.
struct WalkStop {
    std::size_t offset;
    double x;
};

// Walks the characters of bytes that start in [from, until), from must be a boundary; each is
// cut as gb18030_char_length cuts it and measured by width(ch, x), x going on from the x given
// for from (tabs reach stops counted from the row's start). visit(const RowChar&) returns false
// to stop before that character. Returns that character's offset and x, or else the first
// boundary at or past until and the x there.
template <class Width, class Visit>
WalkStop walk_chars(BytesView bytes, std::size_t from, std::size_t until, double x, const Width& width,
                    Visit&& visit) {
    std::size_t i = from;
    while (i < until) {
        const std::size_t len = gb18030_char_length(bytes, i);
        const BytesView ch = bytes.substr(i, len);
        const double w = width(ch, x);
        if (!visit(RowChar{i, ch, x, w})) break;
        x += w;
        i += len;
    }
    return {i, x};
}

}  // namespace kelpo
