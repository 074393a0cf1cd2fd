#pragma once
// Random GBK rows for property tests: ASCII letters, spaces, a few tabs, double-byte
// characters anywhere in GBK, and the punctuation that the transpose and mirror tables
// list, double-byte and single-byte alike.

#include <random>
#include <vector>

#include "text/bytes/bytes.h"

namespace kelpo::testing_text {

inline Bytes random_piece(std::mt19937& rng) {
    static const char* const kMarks[] = {
        "\xA1\xB7", "\xA1\xB6", "\xA1\xAF", "\xA1\xAE", "\xA1\xB0", "\xA1\xB1", "\xA3\xBF", "\xA3\xA1",
        "\xA1\xA3", "\xA1\xA4", "\xA3\xAC", "\xA1\xB4", "\xA1\xB5", "\xA3\xA8", "\xA9\x76", "\xA3\xA9",
        "\xA9\x77", "\xA3\xFB", "\xA3\xFD", "\xA1\xC3", "\xA1\xAA", "\xA1\xAB", "\xA1\xBE", "\xA1\xBF",
        "\xA1\xAD", "\xA1\xA1", "\xA6\xEA", "\xA6\xE0", "\xA6\xE2", "\xA6\xE3", "\xA6\xF4", "\xA1\xA7",
        "\xA9\x71", "\xA1\xB2", "'",        "\"",       "?",        "!",        ".",        ",",
        "<",        ">",        "(",        ")",        "{",        "}",        ":",        "[",
        "]",        "_",
    };
    std::uniform_int_distribution<int> kind(0, 9);
    switch (kind(rng)) {
        case 0:
        case 1: return Bytes(1, static_cast<char>('a' + rng() % 26));
        case 2: return " ";
        case 3: return rng() % 8 == 0 ? "\t" : "  ";
        case 4:
        case 5: {
            const auto lead = static_cast<char>(0x81 + rng() % 0x7E);
            unsigned trail = 0x40 + rng() % 0xBE;  // 0x40-0xFD, skipping 0x7F below
            if (trail >= 0x7F) ++trail;
            return Bytes{lead, static_cast<char>(trail)};
        }
        default: return kMarks[rng() % std::size(kMarks)];
    }
}

// Up to max_rows rows of up to max_pieces pieces each; some rows empty or blank.
inline std::vector<Bytes> random_rows(std::mt19937& rng, int max_rows, int max_pieces) {
    std::vector<Bytes> rows(static_cast<std::size_t>(rng() % (max_rows + 1)));
    for (Bytes& row : rows) {
        const int pieces = static_cast<int>(rng() % (max_pieces + 1));
        for (int p = 0; p < pieces; ++p) row += random_piece(rng);
    }
    return rows;
}

inline Bytes join_rows(const std::vector<Bytes>& rows, bool final_break) {
    Bytes text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) text += "\r\n";
        text += rows[i];
    }
    if (final_break && !rows.empty()) text += "\r\n";
    return text;
}

}  // namespace kelpo::testing_text
