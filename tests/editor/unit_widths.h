#pragma once
// Widths that make wraps easy to work out by hand: a byte below 0x80 is 1 wide, a two-byte
// character or four-byte form 2, a lone high byte 1.5, a tab reaches the next multiple of 4.

#include <cctype>
#include <string>

#include "editor/char_widths.h"

namespace kelpo::testing {

inline const CharWidths kUnitWidth(
    [](BytesView ch) {
        if (ch.size() == 2 || ch.size() == 4) return 2.0;
        return static_cast<unsigned char>(ch[0]) >= 0x80 ? 1.5 : 1.0;
    },
    4);

// A table case's name as GoogleTest takes it: letters and digits, the rest '_'.
inline constexpr auto case_name = [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
};

}  // namespace kelpo::testing
