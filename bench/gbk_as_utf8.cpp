// How often GBK text is also valid UTF-8, which would make it open as UTF-8: pieces of the
// generated GBK corpus of a given number of characters, each checked as a file of its own.
// Usage: gbk_as_utf8 [MB]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gbk_corpus.h"
#include "text/encodings/encoding.h"
#include "text/gbk/gbk.h"

int main(int argc, char** argv) {
    const std::size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
    const std::string corpus = gbk_corpus(mb << 20);
    std::printf("GBK corpus of %zu MB, cut into texts of n characters (any kind, the break "
                "included)\n%10s %12s %14s %12s\n",
                mb, "n", "texts", "valid UTF-8", "share");
    for (const std::size_t n : {1u, 2u, 3u, 4u, 6u, 8u, 12u, 16u, 32u, 64u, 256u}) {
        std::size_t texts = 0, utf8 = 0, start = 0, pos = 0, chars = 0;
        while (pos < corpus.size()) {
            pos += kelpo::gbk_char_length(corpus, pos);
            if (++chars < n) continue;
            const kelpo::BytesView text(corpus.data() + start, pos - start);
            ++texts;
            utf8 += kelpo::detect_encoding(text) != kelpo::TextEncoding::gbk;
            start = pos;
            chars = 0;
        }
        std::printf("%10zu %12zu %14zu %12.2e\n", n, texts, utf8, texts ? double(utf8) / texts : 0.0);
    }
    std::size_t rows = 0, utf8 = 0, start = 0;
    for (std::size_t at; (at = corpus.find('\n', start)) != std::string::npos; start = at + 1) {
        ++rows;
        utf8 += kelpo::detect_encoding(kelpo::BytesView(corpus).substr(start, at + 1 - start)) !=
                kelpo::TextEncoding::gbk;
    }
    std::printf("%10s %12zu %14zu %12.2e\n", "rows", rows, utf8, rows ? double(utf8) / rows : 0.0);
    std::printf("%10s %12d %14d\n", "whole", 1, kelpo::detect_encoding(corpus) != kelpo::TextEncoding::gbk);
    return 0;
}
