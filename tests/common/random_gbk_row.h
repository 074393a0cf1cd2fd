#pragma once
// Random GBK rows for round trips: ASCII, double-byte characters and the odd lone high
// byte, never a zero byte, CR or LF (a loaded row holds none of them).

#include <cstddef>
#include <random>

#include "text/bytes/bytes.h"

namespace kelpo::test {

inline Bytes random_gbk_row(std::mt19937& rng, std::size_t length) {
    std::uniform_int_distribution<int> kind(0, 9), ascii(0x20, 0x7E), lead(0x81, 0xFE), trail(0x40, 0xFD),
        high(0x80, 0xFF);
    Bytes row;
    row.reserve(length + 1);
    while (row.size() < length) {
        const int k = kind(rng);
        if (k < 4) {
            row += static_cast<char>(ascii(rng));
        } else if (k < 9 && row.size() + 2 <= length) {
            int t = trail(rng);
            if (t == 0x7F) t = 0x80;
            row += static_cast<char>(lead(rng));
            row += static_cast<char>(t);
        } else {
            row += static_cast<char>(high(rng));
        }
    }
    return row;
}

}  // namespace kelpo::test
