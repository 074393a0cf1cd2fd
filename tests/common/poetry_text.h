#pragma once
// A text shaped like a collection of classical poems, in GBK: titles in 《》 with the
// poet's name, then quatrains or regulated verse of five- or seven-character lines, with and
// without punctuation, and a blank line between poems. Five characters are ten bytes: the
// column scramble's length marker of such a line is the byte LF.

#include <random>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo::testing_rows {

inline Bytes random_hanzi(std::mt19937& rng, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const auto lead = static_cast<char>(0xB0 + rng() % 0x27);  // B0-D6: level-1 hanzi
        const auto trail = static_cast<char>(0xA1 + rng() % 0x5E);
        out += lead;
        out += trail;
    }
    return out;
}

// The rows of about `rows` lines (without breaks).
inline std::vector<Bytes> poetry_rows(std::mt19937& rng, std::size_t rows) {
    static const Bytes kComma = "\xA3\xAC", kStop = "\xA1\xA3";
    std::vector<Bytes> out;
    while (out.size() < rows) {
        out.push_back("\xA1\xB6" + random_hanzi(rng, 2 + static_cast<int>(rng() % 5)) + "\xA1\xB7 " +
                      random_hanzi(rng, 2 + static_cast<int>(rng() % 2)));
        const int width = rng() % 2 ? 5 : 7;
        const int lines = rng() % 3 ? 4 : 8;
        const bool punctuated = rng() % 4 == 0;
        for (int i = 0; i < lines; ++i)
            out.push_back(random_hanzi(rng, width) + (punctuated ? (i % 2 ? kStop : kComma) : ""));
        out.push_back("");
    }
    return out;
}

}  // namespace kelpo::testing_rows
