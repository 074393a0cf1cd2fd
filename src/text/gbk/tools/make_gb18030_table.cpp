// Writes the GB18030 table the codec compiles in, asked of the C library's iconv: for every
// two-byte pair and every four-byte form of a BMP character, the character whose own form it
// is (it decodes to that one character, which encodes back to the same bytes); for every BMP
// character, its own form. Forms past the BMP follow GB18030's linear rule; this program checks
// that iconv agrees on every one of them and lists the characters past the BMP that have a
// two-byte form instead. Any disagreement stops the build.
//
// Usage: make_gb18030_table OUT.cpp

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "make_gb18030_table: no %s to %s converter\n", from, to);
            std::exit(1);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The whole conversion of in, or false.
    bool run(const std::string& in, std::string& out) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char* op = buf;
        std::size_t ol = sizeof buf;
        if (iconv(m_cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return false;
        if (iconv(m_cd, nullptr, nullptr, &op, &ol) == static_cast<std::size_t>(-1)) return false;
        out.assign(buf, static_cast<std::size_t>(op - buf));
        return true;
    }

private:
    iconv_t m_cd;
};

Converter* g_decode;
Converter* g_encode;

std::string utf32(char32_t c) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(c >> (8 * i) & 0xFF);
    return s;
}

// The one character the bytes decode to, 0 when they decode to none or more than one.
char32_t decode_one(const std::string& bytes) {
    std::string u;
    if (!g_decode->run(bytes, u) || u.size() != 4) return 0;
    char32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | static_cast<unsigned char>(u[static_cast<std::size_t>(i)]);
    return c;
}

std::string encode(char32_t c) {
    std::string g;
    if (!g_encode->run(utf32(c), g)) return {};
    return g;
}

std::string four(std::size_t index) {
    std::string f(4, '\0');
    f[0] = static_cast<char>(0x81 + index / 12600);
    f[1] = static_cast<char>(0x30 + index / 1260 % 10);
    f[2] = static_cast<char>(0x81 + index / 10 % 126);
    f[3] = static_cast<char>(0x30 + index % 10);
    return f;
}

std::uint32_t word(const std::string& g) {
    std::uint32_t w = 0;
    for (const char b : g) w = w << 8 | static_cast<unsigned char>(b);
    return w;
}

[[noreturn]] void disagree(const char* what, std::uint32_t at) {
    std::fprintf(stderr, "make_gb18030_table: iconv %s at %X\n", what, at);
    std::exit(1);
}

constexpr std::size_t kPairs = 126 * 190;
constexpr std::size_t kBmpForms = 39420;
constexpr std::size_t kFirstSupplementaryForm = 189000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gb18030_table OUT.cpp\n");
        return 2;
    }
    Converter decode("UTF-32LE", "GB18030"), enc("GB18030", "UTF-32LE");
    g_decode = &decode;
    g_encode = &enc;

    std::vector<std::uint32_t> pair_char(kPairs, 0);
    std::vector<std::pair<char32_t, std::uint16_t>> supplementary_pairs;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string p{static_cast<char>(lead), static_cast<char>(trail)};
            const char32_t c = decode_one(p);
            if (!c || encode(c) != p) continue;
            pair_char[(lead - 0x81) * 190 + trail - 0x40 - (trail > 0x7F)] = c;
            if (c >= 0x10000)
                supplementary_pairs.emplace_back(c, static_cast<std::uint16_t>(lead << 8 | trail));
        }
    std::vector<std::uint16_t> four_char(kBmpForms, 0);
    for (std::size_t k = 0; k < kBmpForms; ++k) {
        const std::string f = four(k);
        const char32_t c = decode_one(f);
        if (c && c < 0x10000 && encode(c) == f) four_char[k] = static_cast<std::uint16_t>(c);
    }
    std::vector<std::uint32_t> bmp_form(0x10000, 0);
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000) continue;
        const std::string g = encode(c);
        if (g.empty() || decode_one(g) != c) continue;
        const std::uint32_t w = word(g);
        const bool is_pair = g.size() == 2;
        const bool is_four = g.size() == 4 && static_cast<unsigned char>(g[0]) <= 0x84;
        if (!is_pair && !is_four) disagree("gives an odd form for a BMP character", c);
        bmp_form[c] = w;
    }
    // Every table read from both sides says the same.
    for (std::size_t k = 0; k < kBmpForms; ++k)
        if (four_char[k] && bmp_form[four_char[k]] != word(four(k)))
            disagree("forms disagree", word(four(k)));
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const std::uint32_t w = bmp_form[c];
        if (!w) continue;
        if (w < 0x10000) {
            const unsigned lead = w >> 8, trail = w & 0xFF;
            if (pair_char[(lead - 0x81) * 190 + trail - 0x40 - (trail > 0x7F)] != c)
                disagree("pairs disagree", w);
        }
    }
    for (std::size_t n = 0; n < 0x100000; ++n) {
        const std::string f = four(kFirstSupplementaryForm + n);
        const char32_t c = static_cast<char32_t>(0x10000 + n);
        if (decode_one(f) != c) disagree("breaks the linear rule", word(f));
        const std::string g = encode(c);
        if (g == f) continue;
        bool listed = false;
        for (const auto& [sc, pair] : supplementary_pairs) listed = listed || (sc == c && word(g) == pair);
        if (!listed) disagree("gives another form for a character past the BMP", c);
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by make_gb18030_table from the C library's iconv; do not edit.\n"
                      "#include \"text/gbk/gb18030_data.h\"\n\nnamespace kelpo::gb18030_data {\n\n");
    const auto dump = [&](const char* decl, const auto& v) {
        std::fprintf(out, "%s = {", decl);
        for (std::size_t i = 0; i < v.size(); ++i)
            std::fprintf(out, "%s0x%X,", i % 12 ? "" : "\n", static_cast<unsigned>(v[i]));
        std::fprintf(out, "\n};\n\n");
    };
    dump("const std::uint32_t kPairChar[kPairCount]", pair_char);
    dump("const std::uint16_t kBmpFourChar[kBmpFourCount]", four_char);
    dump("const std::uint32_t kBmpForm[0x10000]", bmp_form);
    std::fprintf(out, "const std::size_t kSupplementaryPairCount = %zu;\n", supplementary_pairs.size());
    std::fprintf(out, "const SupplementaryPair kSupplementaryPairs[%zu] = {\n",
                 supplementary_pairs.size() + 1);
    for (const auto& [c, pair] : supplementary_pairs)
        std::fprintf(out, "{0x%X, 0x%X},\n", static_cast<unsigned>(c), pair);
    std::fprintf(out, "{0, 0}};\n\n}  // namespace kelpo::gb18030_data\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
