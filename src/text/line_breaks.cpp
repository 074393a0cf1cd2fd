#include "text/line_breaks.h"

#include <cstring>

#include "text/gbk.h"

namespace kelpo {

namespace {

// An LF right before CR LF is a byte of its row: the column scramble's length marker 10.
bool is_kept_lf(BytesView t, std::size_t i) {
    return i + 2 < t.size() && t[i + 1] == '\r' && t[i + 2] == '\n';
}

// Offset where the first change would happen, or npos when the text is already normal.
std::size_t first_change(BytesView t) {
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = byte_at(t, i);
        if (b == '\r') {
            if (i + 1 < n && t[i + 1] == '\n') {
                i += 2;
                continue;
            }
            return i;
        }
        if (b == '\n') {
            if (!is_kept_lf(t, i)) return i;
            ++i;
            continue;
        }
        if (is_gbk_lead(b) && i + 1 < n && t[i + 1] != '\r' && t[i + 1] != '\n') {
            i += 2;
            continue;
        }
        ++i;
    }
    return BytesView::npos;
}

}  // namespace

Bytes normalize_line_breaks(Bytes text) {
    const BytesView t = text;
    std::size_t i = first_change(t);
    if (i == BytesView::npos) return text;
    const std::size_t n = t.size();
    Bytes out;
    out.reserve(n + n / 16 + 16);
    out.append(t.substr(0, i));
    while (i < n) {
        const unsigned char b = byte_at(t, i);
        if (b == '\r') {
            out += kCrLf;
            i += (i + 1 < n && t[i + 1] == '\n') ? 2 : 1;
        } else if (b == '\n') {
            if (is_kept_lf(t, i))
                out += '\n';
            else
                out += kCrLf;
            ++i;
        } else if (is_gbk_lead(b) && i + 1 < n && t[i + 1] != '\r' && t[i + 1] != '\n') {
            out.append(t.substr(i, 2));
            i += 2;
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

std::optional<std::size_t> find_zero_byte(BytesView text) {
    if (text.empty()) return std::nullopt;  // an empty view may hold no pointer for memchr
    const void* z = std::memchr(text.data(), 0, text.size());
    if (!z) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(z) - text.data());
}

}  // namespace kelpo
