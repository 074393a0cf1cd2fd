#pragma once
// The obvious answers over a plain byte string, for checking Document against: rows split at
// every CR LF, characters (GBK pairs and four-byte forms) scanned from the start of each row.

#include <cstddef>
#include <vector>

#include "text/bytes/bytes.h"
#include "text/gbk/gbk.h"

namespace kelpo::testing {

struct NaiveRow {
    std::size_t start, end;  // end: offset of the CR of the break, or the text's size
};

inline std::vector<NaiveRow> naive_rows(BytesView t) {
    std::vector<NaiveRow> rows;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i] == '\r' && t[i + 1] == '\n') {
            rows.push_back({start, i});
            start = i + 2;
            ++i;
        }
    rows.push_back({start, t.size()});
    return rows;
}

// is_boundary[i] for i in 0..size: whether a character starts (or the text ends) at i.
inline std::vector<bool> naive_boundaries(BytesView t) {
    std::vector<bool> b(t.size() + 1, false);
    for (const NaiveRow& row : naive_rows(t)) {
        std::size_t i = row.start;
        while (i < row.end) {
            b[i] = true;
            i += gb18030_char_length(t.substr(0, row.end), i);
        }
        b[row.end] = true;  // the CR LF (one character) or the end of the text
    }
    b[t.size()] = true;
    return b;
}

}  // namespace kelpo::testing
