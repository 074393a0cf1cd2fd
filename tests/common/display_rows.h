#pragma once
// Rows with soft breaks written compactly: "~" is a soft break (a wrap point), CR LF a hard
// one. "ab~cd\r\nef" is the line abcd shown as two display rows, then the line ef.

#include "text/bytes/byte_lines.h"
#include "text/bytes/row_writer.h"

namespace kelpo::testing_rows {

inline ByteLines display_rows(BytesView notation) {
    RowWriter out;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        if (notation[i] == '~') {
            out.end_row(true);
        } else if (notation.substr(i, 2) == kCrLf) {
            out.end_row();
            ++i;
        } else {
            out.text() += notation[i];
        }
    }
    ByteLines rows;
    std::move(out).into(rows);
    return rows;
}

// The rows in the same notation.
inline Bytes shown(const ByteLines& rows) {
    Bytes out;
    for (RowIndex i = 0; i < rows.rows(); ++i) {
        if (i > 0) out += rows.soft_break(i - 1) ? Bytes("~") : Bytes(kCrLf);
        out += rows.row(i);
    }
    return out;
}

}  // namespace kelpo::testing_rows
