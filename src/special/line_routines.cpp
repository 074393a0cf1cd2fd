#include "special/line_routines.h"

namespace kelpo {

Bytes expand_tabs(BytesView line) {
    Bytes out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

Bytes pad_wide(BytesView line) {
    Bytes out;
    if (line.empty()) return out;
    out.reserve(line.size() + line.size() / 2 + 1);
    // Copy runs between the places that take a space; a wide byte after a wide byte never does.
    std::size_t run = 0;
    std::size_t length = 1;  // of the result so far, counting the pending run
    for (std::size_t i = 1; i < line.size(); ++i) {
        const unsigned char b = byte_at(line, i);
        if (b >= 0x80 && length % 2 == 1 && byte_at(line, i - 1) < 0x80) {
            out.append(line.substr(run, i - run));
            out += ' ';
            run = i;
            ++length;
        }
        ++length;
    }
    out.append(line.substr(run));
    if (out.size() % 2 == 1) out += ' ';
    return out;
}

Bytes trim_right_space(BytesView line) {
    const auto last = line.find_last_not_of(' ');
    if (last != BytesView::npos) return Bytes(line.substr(0, last + 1));
    return line.empty() ? Bytes() : Bytes(" ");
}

std::size_t sourcememo_max_wide(LineList& lines) {
    std::size_t widest = 1;
    for (RowIndex i = lines.count() - 1; i >= 0; --i) {
        const Bytes row = lines.get(i);
        Bytes normal = pad_wide(expand_tabs(row));
        if (normal.size() > widest) widest = normal.size();
        lines.put(i, normal);
    }
    return widest;
}

}  // namespace kelpo
