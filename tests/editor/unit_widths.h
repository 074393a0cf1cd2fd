#pragma once
// Widths that make wraps easy to work out by hand: a byte below 0x80 is 1 wide, a two-byte
// character 2, a lone high byte 1.5, a tab reaches the next multiple of 4.

#include <cmath>

#include "editor/wrap.h"

namespace kelpo::testing {

inline double unit_width(BytesView ch, double x) {
    if (ch.size() == 2) return 2;
    const auto b = static_cast<unsigned char>(ch[0]);
    if (b == '\t') return (std::floor(x / 4) + 1) * 4 - x;
    return b >= 0x80 ? 1.5 : 1;
}

inline const CharWidth kUnitWidth = unit_width;

}  // namespace kelpo::testing
