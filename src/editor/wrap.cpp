/*
 * Cuts one line into display rows by measuring it character by character. wrap_row_starts feeds
 * every row end back in as the next row's start, and x begins again at 0 there.
 */
#include "editor/wrap.h"

#include "text/gbk.h"

namespace kelpo {

namespace {

bool is_blank(unsigned char b) { return b == ' ' || b == '\t'; }

}  // namespace

std::size_t wrap_row_end(BytesView line, std::size_t from, double room, const CharWidth& width) {
    const std::size_t n = line.size();
    std::size_t brk = from;  // the last break at which the row may end; from: none yet
    double x = 0;
    for (std::size_t i = from; i < n;) {
        const unsigned char b = byte_at(line, i);
        const std::size_t len = gbk_char_length(line, i);
        const bool wide = b >= 0x80;
        if (wide && i > from) brk = i;
        const double w = width(line.substr(i, len), x);
        // With room 5 and every character 1 wide, "ab cdef" overflows at e and returns 3, the
        // break after the space. Blanks skip the test and so hang; i > from keeps an overwide
        // first character, so the caller's loop advances.
        if (!is_blank(b) && x + w > room && i > from) return brk > from ? brk : i;
        x += w;
        i += len;
        if (wide || is_blank(b)) brk = i;
    }
    return n;
}

std::vector<std::size_t> wrap_row_starts(BytesView line, double room, const CharWidth& width) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = 0; at < line.size();) {
        at = wrap_row_end(line, at, room, width);
        if (at < line.size()) starts.push_back(at);
    }
    return starts;
}

double text_width(BytesView line, std::size_t from, std::size_t to, const CharWidth& width) {
    double x = 0;
    for (std::size_t i = from; i < to;) {
        const std::size_t len = gbk_char_length(line, i);
        x += width(line.substr(i, len), x);
        i += len;
    }
    return x;
}

}  // namespace kelpo
