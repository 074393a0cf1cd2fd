#include "scramble/line_scramble.h"

#include "scramble/pick_order.h"

namespace kelpo {

bool has_mark(BytesView row) {
    const std::size_t n = row.size();
    if (n == 0) return true;
    return n % 2 == 1 && byte_at(row, n - 1) == (n - 1) % 256;
}

Bytes break_line(BytesView row, std::int32_t p, bool marker) {
    const std::size_t cells = row.size() / 2;
    const PickOrder order = column_pick_order(cells, p);
    Bytes out;
    out.reserve(2 * cells + 1);
    for (const std::uint32_t cell : order) out.append(row.substr(2 * std::size_t{cell}, 2));
    if (marker) out += static_cast<char>((2 * cells) % 256);
    return out;
}

UnbrokenLine unbreak_line(BytesView row, std::int32_t p, bool marker) {
    BytesView text = row;
    const bool marked = has_mark(row);
    if (marked && !text.empty()) text.remove_suffix(1);
    if (!marked && marker) return {Bytes(row), true};

    const std::size_t cells = (text.size() + 1) / 2;
    const PickOrder order = column_pick_order(cells, p);
    // Text cell j goes back to place order[j]. With a half cell at place h, every place
    // after h starts one byte earlier.
    const bool half = text.size() % 2 == 1;
    const std::size_t h = half ? order[cells - 1] : cells;
    Bytes out(text.size(), '\0');
    for (std::size_t j = 0; j < cells; ++j) {
        const std::size_t q = order[j];
        const std::size_t at = 2 * q - (q > h ? 1 : 0);
        const std::size_t len = (half && j == cells - 1) ? 1 : 2;
        text.copy(out.data() + at, len, 2 * j);
    }
    return {std::move(out), !marked};
}

}  // namespace kelpo
