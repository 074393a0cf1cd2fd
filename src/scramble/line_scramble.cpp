/*
 * Breaking a row copies cell order[j] to position j, and unbreaking writes cell j back to place
 * order[j]. The two cancel only when password and cell count agree, since the order is fetched by
 * cell count. The password overloads build their orders afresh on each call and forward to the
 * others.
 */
#include "scramble/line_scramble.h"

#include "scramble/pick_order.h"

namespace kelpo {

bool has_mark(BytesView row) {
    const std::size_t n = row.size();
    if (n % 2 == 0) return n % 256 == 0;
    return byte_at(row, n - 1) == (n - 1) % 256;
}

Bytes break_line(BytesView row, std::int32_t p, bool marker) {
    ColumnPickOrders orders(p);
    return break_line(row, orders, marker);
}

UnbrokenLine unbreak_line(BytesView row, std::int32_t p, bool marker) {
    ColumnPickOrders orders(p);
    return unbreak_line(row, orders, marker);
}

Bytes break_line(BytesView row, ColumnPickOrders& orders, bool marker) {
    const std::size_t cells = row.size() / 2;
    const PickOrder& order = orders.get(cells);
    Bytes out(2 * cells + (marker ? 1 : 0), '\0');
    char* to = out.data();
    for (const std::uint32_t cell : order) {
        *to++ = row[2 * std::size_t{cell}];
        *to++ = row[2 * std::size_t{cell} + 1];
    }
    // The copy loop has left to on the extra last byte; 128 cells give 256 % 256 = 0.
    if (marker) *to = static_cast<char>((2 * cells) % 256);
    return out;
}

UnbrokenLine unbreak_line(BytesView row, ColumnPickOrders& orders, bool marker) {
    BytesView text = row;
    const bool marked = has_mark(row);
    // A marked row of even length has no marker byte to strip, so only unmarked rows can reach the
    // half-cell handling below.
    if (marked && text.size() % 2 == 1) text.remove_suffix(1);
    if (!marked && marker) return {Bytes(row), true};

    const std::size_t cells = (text.size() + 1) / 2;
    const PickOrder& order = orders.get(cells);
    // Text cell j goes back to place order[j]. With a half cell at place h, every place
    // after h starts one byte earlier.
    const bool half = text.size() % 2 == 1;
    const std::size_t h = half ? order[cells - 1] : cells;
    Bytes out(text.size(), '\0');
    const std::size_t whole = text.size() / 2;
    for (std::size_t j = 0; j < whole; ++j) {
        const std::size_t q = order[j];
        // With 5 bytes and order 1, 2, 0, h is 0: the whole cells land at 1 and 3, the half cell
        // at 0.
        const std::size_t at = 2 * q - (q > h ? 1 : 0);
        out[at] = text[2 * j];
        out[at + 1] = text[2 * j + 1];
    }
    if (half) out[2 * h] = text.back();
    return {std::move(out), !marked};
}

}  // namespace kelpo
