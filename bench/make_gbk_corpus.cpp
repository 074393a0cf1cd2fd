// Writes gbk_corpus of about the given size. Usage: make_gbk_corpus MEGABYTES [FILE]
#include <cstdio>
#include <cstdlib>

#include "gbk_corpus.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_gbk_corpus MEGABYTES [FILE]\n");
        return 2;
    }
    const std::string text = gbk_corpus(std::strtoull(argv[1], nullptr, 10) << 20);
    FILE* out = argc > 2 ? std::fopen(argv[2], "wb") : stdout;
    if (!out) return 2;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout) std::fclose(out);
    return ok ? 0 : 1;
}
