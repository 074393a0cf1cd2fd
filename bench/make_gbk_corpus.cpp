// Writes a deterministic GBK text of about the given size: rows of 10-60 characters mixing
// common hanzi, full-width punctuation, ASCII words and spaces; one row in ten ends in LF
// alone, the rest in CR LF. Usage: make_gbk_corpus MEGABYTES [FILE]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_gbk_corpus MEGABYTES [FILE]\n");
        return 2;
    }
    const std::size_t target = std::strtoull(argv[1], nullptr, 10) << 20;
    FILE* out = argc > 2 ? std::fopen(argv[2], "wb") : stdout;
    if (!out) return 2;
    std::mt19937 rng(42);
    std::string row;
    std::size_t written = 0;
    while (written < target) {
        row.clear();
        const int chars = 10 + static_cast<int>(rng() % 51);
        for (int i = 0; i < chars; ++i) {
            const unsigned r = rng() % 100;
            if (r < 80) {  // GB2312 level-1 hanzi: lead 0xB0-0xD6, trail 0xA1-0xFE
                row += static_cast<char>(0xB0 + rng() % 0x27);
                row += static_cast<char>(0xA1 + rng() % 0x5E);
            } else if (r < 88) {
                row += "\xA3\xAC";  // ，
            } else if (r < 92) {
                row += "\xA1\xA3";  // 。
            } else if (r < 97) {
                row += static_cast<char>('a' + rng() % 26);
            } else {
                row += ' ';
            }
        }
        row += (rng() % 10 == 0) ? "\n" : "\r\n";
        std::fwrite(row.data(), 1, row.size(), out);
        written += row.size();
    }
    if (out != stdout) std::fclose(out);
    return 0;
}
