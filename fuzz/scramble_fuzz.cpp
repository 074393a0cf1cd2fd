// Column scrambling: break then unbreak gives the row back (less an odd last byte) with the
// marker on or off, and unbreak of any row keeps its bytes, only reordered.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "scramble/line_scramble.h"
#include "scramble/password_text.h"

using namespace kelpo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::uint32_t raw;
    std::memcpy(&raw, data, 4);
    const auto p = static_cast<std::int32_t>(1 + raw % kMaxPassword);
    const bool marker = data[4] & 1;
    const bool option = data[4] & 2;
    const BytesView row(reinterpret_cast<const char*>(data + 5), size - 5);
    const Bytes even(row.substr(0, row.size() / 2 * 2));

    const Bytes scrambled = break_line(row, p, marker);
    if (scrambled.size() != even.size() + (marker ? 1 : 0)) std::abort();
    const UnbrokenLine back = unbreak_line(scrambled, p, marker ? option : false);
    if (back.row != even || back.mark_missing == (marker || even.size() % 256 == 0)) std::abort();

    const UnbrokenLine any = unbreak_line(row, p, option);
    Bytes kept(row);
    if (has_mark(row) && kept.size() % 2 == 1) kept.pop_back();  // the marker byte
    Bytes sorted_back = any.row;
    std::sort(kept.begin(), kept.end());
    std::sort(sorted_back.begin(), sorted_back.end());
    if (sorted_back != kept || any.mark_missing == has_mark(row)) std::abort();
    return 0;
}
