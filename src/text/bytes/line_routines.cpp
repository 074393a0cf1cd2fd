#include "text/bytes/line_routines.h"

namespace kelpo {

Bytes expand_tabs(BytesView line) {
    std::size_t tab = line.find('\t');
    if (tab == BytesView::npos) return Bytes(line);
    Bytes out;
    out.reserve(line.size() + 8);
    std::size_t at = 0;
    // The runs between tabs are copied whole: a byte at a time costs a call per byte where
    // the library does not inline it.
    for (; tab != BytesView::npos; at = tab + 1, tab = line.find('\t', at)) {
        out.append(line.substr(at, tab - at));
        out.append(8 - out.size() % 8, ' ');
    }
    out.append(line.substr(at));
    return out;
}

Bytes pad_wide(BytesView line) {
    Bytes out;
    out.reserve(line.size() + line.size() / 2 + 1);
    append_pad_wide(out, line);
    return out;
}

void append_pad_wide(Bytes& out, BytesView line) {
    if (line.empty()) return;
    const std::size_t base = out.size();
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
    if ((out.size() - base) % 2 == 1) out += ' ';
}

namespace {

// The length pad_wide gives, fed the bytes of its input one by one.
class PadWideLength {
public:
    void take(unsigned char b) {
        if (m_length > 0 && b >= 0x80 && m_length % 2 == 1 && m_previous < 0x80) ++m_length;
        ++m_length;
        m_previous = b;
    }
    void take_spaces(std::size_t n) {
        if (n == 0) return;
        m_length += n;
        m_previous = ' ';
    }
    std::size_t length() const { return m_length + m_length % 2; }

private:
    std::size_t m_length = 0;
    unsigned char m_previous = 0;
};

}  // namespace

std::size_t pad_wide_length(BytesView line) {
    PadWideLength n;
    for (const char c : line) n.take(static_cast<unsigned char>(c));
    return n.length();
}

std::size_t normalised_length(BytesView line) {
    PadWideLength n;
    std::size_t expanded = 0;
    for (const char c : line) {
        if (c == '\t') {
            const std::size_t spaces = 8 - expanded % 8;
            expanded += spaces;
            n.take_spaces(spaces);
        } else {
            ++expanded;
            n.take(static_cast<unsigned char>(c));
        }
    }
    return n.length();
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
