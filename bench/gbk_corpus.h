#pragma once
// A deterministic GBK text of about the given size: rows of 10-60 characters mixing common
// hanzi, full-width punctuation, ASCII words and spaces; one row in ten ends in LF alone, the
// rest in CR LF.
#include <cstddef>
#include <random>
#include <string>

inline std::string gbk_corpus(std::size_t target) {
    std::mt19937 rng(42);
    std::string text;
    text.reserve(target + 256);
    while (text.size() < target) {
        const int chars = 10 + static_cast<int>(rng() % 51);
        for (int i = 0; i < chars; ++i) {
            const unsigned r = rng() % 100;
            if (r < 80) {  // GB2312 level-1 hanzi: lead 0xB0-0xD6, trail 0xA1-0xFE
                text += static_cast<char>(0xB0 + rng() % 0x27);
                text += static_cast<char>(0xA1 + rng() % 0x5E);
            } else if (r < 88) {
                text += "\xA3\xAC";  // ，
            } else if (r < 92) {
                text += "\xA1\xA3";  // 。
            } else if (r < 97) {
                text += static_cast<char>('a' + rng() % 26);
            } else {
                text += ' ';
            }
        }
        text += (rng() % 10 == 0) ? "\n" : "\r\n";
    }
    return text;
}
