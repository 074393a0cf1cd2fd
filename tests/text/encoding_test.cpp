#include "text/encodings/encoding.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "text/files/text_file.h"

namespace kelpo {
namespace {

Bytes utf8_of(char32_t c) {
    Bytes s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | c >> 6);
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | c >> 12);
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | c >> 18);
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

DecodedText detect(const Bytes& file) { return decode_text(file, EncodingChoice::detect, "f.txt"); }

// 中 is D6 D0 in GBK; U+1F600 and U+20BB7 have only four-byte forms.
const Bytes kZhongUtf8 = "\xE4\xB8\xAD";
const Bytes kGrinUtf8 = "\xF0\x9F\x98\x80";
const Bytes kGrinGb = "\x94\x39\xFC\x36";
const Bytes kJiUtf8 = "\xF0\xA0\xAE\xB7";
const Bytes kJiGb = "\x95\x34\xB2\x35";

TEST(Encoding, DetectionFromTheBytesAlone) {
    struct Case {
        Bytes bytes;
        TextEncoding expected;
    } cases[] = {
        {"", TextEncoding::gbk},
        {"plain ASCII\r\n", TextEncoding::gbk},   // nothing tells, so as it always was
        {"\xD6\xD0\xCE\xC4", TextEncoding::gbk},  // 中文 in GBK
        {kZhongUtf8 + "\xE6\x96\x87", TextEncoding::utf8},
        {"a" + kGrinUtf8, TextEncoding::utf8},
        {"\xEF\xBB\xBF", TextEncoding::utf8_bom},
        {"\xEF\xBB\xBF"
         "abc",
         TextEncoding::utf8_bom},
        {"\xEF\xBB\xBF\xD6\xD0", TextEncoding::gbk},   // a mark, then no UTF-8
        {kZhongUtf8 + "\xD6\xD0", TextEncoding::gbk},  // one GBK character decides
        {"\xC0\x80", TextEncoding::gbk},               // overlong
        {"\xED\xA0\x80", TextEncoding::gbk},           // a surrogate
        {"\xF4\x90\x80\x80", TextEncoding::gbk},       // past U+10FFFF
        {kZhongUtf8.substr(0, 2), TextEncoding::gbk},  // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detect_encoding(c.bytes), c.expected) << c.bytes;
        EXPECT_EQ(detect(c.bytes).encoding, c.expected) << c.bytes;
    }
}

TEST(Encoding, NamesShownToTheUser) {
    EXPECT_EQ(encoding_name(TextEncoding::gbk), "GBK");
    EXPECT_EQ(encoding_name(TextEncoding::utf8), "UTF-8");
    EXPECT_EQ(encoding_name(TextEncoding::utf8_bom), "UTF-8 BOM");
}

TEST(Encoding, Utf32IsRefusedByName) {
    for (const Bytes& bytes : {Bytes("\xFF\xFE\0\0a\0\0\0", 8), Bytes("\0\0\xFE\xFF", 4)}) {
        for (const auto choice : {EncodingChoice::detect, EncodingChoice::utf8}) {
            try {
                decode_text(bytes, choice, "wide.txt");
                ADD_FAILURE() << "accepted UTF-32";
            } catch (const EncodingError& e) {
                EXPECT_NE(std::string(e.what()).find("UTF-32"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("wide.txt"), std::string::npos) << e.what();
            }
        }
    }
}

// A text is UTF-16 when it starts with a mark and holds a zero byte; another choice for such
// a text is refused naming UTF-16, and a text that starts FF FE without one is GBK.
TEST(Encoding, Utf16NeedsAMarkAndAZeroByte) {
    EXPECT_EQ(detect_encoding(Bytes("\xFF\xFE"
                                    "a\0",
                                    4)),
              TextEncoding::utf16le);
    EXPECT_EQ(detect_encoding(Bytes("\xFE\xFF\0a", 4)), TextEncoding::utf16be);
    EXPECT_EQ(detect_encoding("\xFF\xFE\x2D\x4E"), TextEncoding::gbk);  // 中 in UTF-16LE: no zero byte
    const DecodedText gbk = decode_text("\xFF\xFE\xD6\xD0\n", EncodingChoice::detect, "f.txt");
    EXPECT_EQ(gbk.encoding, TextEncoding::gbk);
    EXPECT_EQ(gbk.text, "\xFF\xFE\xD6\xD0\r\n");  // normalised here: the loader left it
    for (const auto choice : {EncodingChoice::gbk, EncodingChoice::utf8, EncodingChoice::big5}) {
        try {
            decode_text(Bytes("\xFF\xFE"
                              "a\0",
                              4),
                        choice, "wide.txt");
            ADD_FAILURE() << "accepted";
        } catch (const EncodingError& e) {
            EXPECT_NE(std::string(e.what()).find("UTF-16"), std::string::npos) << e.what();
        }
    }
}

// The loader hands a UTF-16 file on as it is: its zero bytes and its line breaks, which are
// no bytes of their own.
TEST(Encoding, Utf16FileReachesTheDecoderAsItIs) {
    char name[] = "/tmp/kelpo-enc-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const Bytes file("\xFF\xFE"
                     "a\0\n\0\x0A\x4E",
                     8);  // a, LF, U+4E0A
    save_file_atomic(name, file);
    const Bytes loaded = load_text_file(name);
    EXPECT_EQ(loaded, file);
    EXPECT_EQ(decode_text(loaded, EncodingChoice::detect, name).text, "a\r\n\xC9\xCF");
    std::remove(name);
}

TEST(Encoding, Utf8BecomesGb18030AndBack) {
    struct Case {
        Bytes file;
        Bytes document;
        TextEncoding encoding;
    } cases[] = {
        {kZhongUtf8 + "\r\n", "\xD6\xD0\r\n", TextEncoding::utf8},
        {"\xEF\xBB\xBF" + kZhongUtf8, "\xD6\xD0", TextEncoding::utf8_bom},
        {"\xEF\xBB\xBFok", "ok", TextEncoding::utf8_bom},
        {"a" + kGrinUtf8 + kJiUtf8 + "z", "a" + kGrinGb + kJiGb + "z", TextEncoding::utf8},
        {"\xC3\xA9", "\xA8\xA6", TextEncoding::utf8},          // é has a GBK pair
        {"\xC3\x80", "\x81\x30\x86\x38", TextEncoding::utf8},  // À has none
        {"\xE2\x82\xAC", "\xA2\xE3", TextEncoding::utf8},      // the euro sign
    };
    for (const auto& c : cases) {
        const DecodedText d = detect(c.file);
        EXPECT_EQ(d.encoding, c.encoding) << c.file;
        EXPECT_EQ(d.text, c.document) << c.file;
        EXPECT_EQ(encode_text(d.text, d.encoding), c.file) << c.file;
    }
}

TEST(Encoding, ChosenEncodingKeepsOrDropsTheMark) {
    using E = TextEncoding;
    using C = EncodingChoice;
    struct Case {
        E current;
        C choice;
        E expected;
    } cases[] = {
        {E::gbk, C::detect, E::gbk}, {E::utf8_bom, C::detect, E::utf8_bom},
        {E::gbk, C::utf8, E::utf8},  {E::utf8_bom, C::utf8, E::utf8_bom},
        {E::utf8, C::utf8, E::utf8}, {E::utf8_bom, C::gbk, E::gbk},
    };
    for (const auto& c : cases) EXPECT_EQ(chosen_encoding(c.current, c.choice), c.expected);
}

TEST(Encoding, ForcedEncodings) {
    // gbk takes the bytes as they are, a mark included.
    const Bytes file = "\xEF\xBB\xBF" + kZhongUtf8;
    const DecodedText as_gbk = decode_text(file, EncodingChoice::gbk, "f");
    EXPECT_EQ(as_gbk.text, file);
    EXPECT_EQ(as_gbk.encoding, TextEncoding::gbk);
    // utf8 takes ASCII as UTF-8 and refuses what is no UTF-8.
    EXPECT_EQ(decode_text("abc", EncodingChoice::utf8, "f").encoding, TextEncoding::utf8);
    EXPECT_THROW(decode_text("\xD6\xD0", EncodingChoice::utf8, "f"), EncodingError);
}

TEST(Encoding, InvalidUtf8AndCharactersWithoutAFormOpenAsGbkUnchanged) {
    // U+E78D is one of the few private-use characters glibc's GB18030 has no form for.
    const Bytes cases[] = {
        kZhongUtf8 + "\xFF" + kZhongUtf8,
        "\xEF\xBB\xBF" + kZhongUtf8 + "\x80",
        kZhongUtf8 + utf8_of(0xE78D),
    };
    for (const auto& file : cases) {
        const DecodedText d = detect(file);
        EXPECT_EQ(d.encoding, TextEncoding::gbk);
        EXPECT_EQ(d.text, file);
        EXPECT_EQ(encode_text(d.text, d.encoding), file);
    }
    EXPECT_THROW(decode_text(kZhongUtf8 + utf8_of(0xE78D), EncodingChoice::utf8, "f"), EncodingError);
}

// Bytes that are no character reach UTF-8 as U+F700 + byte and come back as those bytes.
TEST(Encoding, BytesThatAreNoCharacterSurviveUtf8) {
    struct Case {
        Bytes document;
        Bytes file;
    } cases[] = {
        {"\x80", utf8_of(0xF780)},
        {"\xFF", utf8_of(0xF7FF)},
        {"\xD6\xD0\xD6", "\xE4\xB8\xAD" + utf8_of(0xF7D6)},                   // a lead byte at the end
        {"\xD6\r\n", utf8_of(0xF7D6) + "\r\n"},                               // before a break
        {"\x81\x30z", utf8_of(0xF781) + "0z"},                                // a four-byte form cut short
        {"\x84\x31\xA5\x30", utf8_of(0xF784) + "1" + utf8_of(0xF7A5) + "0"},  // past the BMP forms
        // A four-byte form of a character whose own form is two bytes (FE51) stays bytes.
        {"\x95\x32\x90\x31", utf8_of(0xF795) + "2" + utf8_of(0xF790) + "1"},
        {"a\n\r\n", "a\n\r\n"},  // a kept LF is ASCII in both
    };
    for (const auto& c : cases) {
        const Bytes file = encode_text(c.document, TextEncoding::utf8);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(decode_text(file, EncodingChoice::utf8, "f").text, c.document);
    }
}

// Escape characters in a UTF-8 file that would not read back as bytes stay characters.
TEST(Encoding, EscapeCharactersThatAreNoBytesStayCharacters) {
    const Bytes cases[] = {
        utf8_of(0xF781) + "A",                          // 81 41 would be a GBK pair
        utf8_of(0xF7D6) + utf8_of(0xF7D0),              // D6 D0 would be 中
        utf8_of(0xF781) + "0" + utf8_of(0xF781) + "0",  // a four-byte form
    };
    for (const auto& file : cases) {
        const DecodedText d = detect(file);
        EXPECT_EQ(d.encoding, TextEncoding::utf8);
        EXPECT_EQ(encode_text(d.text, d.encoding), file);
    }
}

TEST(Encoding, ATextUtf8CannotHoldIsRefused) {
    // The four-byte form of U+F780 beside a byte that is no character: both would be
    // written as U+F780 and read back as the same byte.
    const Bytes f780 =
        decode_text(utf8_of(0xF780) + "A" + utf8_of(0xF781) + "A", EncodingChoice::utf8, "f").text;
    ASSERT_EQ(f780.size(), 10u);  // read as characters: two four-byte forms and two letters
    const Bytes document = f780.substr(0, 4) + "\x80";
    EXPECT_THROW(encode_text(document, TextEncoding::utf8), EncodingError);
    TextEncoder encoder(TextEncoding::utf8);
    Bytes out;
    EXPECT_THROW(encoder.put(document, out), EncodingError);
    // Alone, such a character is written and reads back, outside the chunked encoder.
    EXPECT_EQ(detect(encode_text(f780, TextEncoding::utf8)).text, f780);
}

char32_t random_char(std::mt19937& rng) {
    switch (rng() % 8) {
        case 0: return 0x20 + rng() % 0x5F;
        case 1: return u"\r\n\t"[rng() % 3];
        case 2: return 0x4E00 + rng() % 0x5200;     // CJK
        case 3: return 0xF700 + rng() % 0x100;      // the escape range
        case 4: return 0x10000 + rng() % 0x100000;  // every other plane
        default: {
            char32_t c;
            do c = 0x80 + rng() % 0xFF80;
            while (c >= 0xD800 && c < 0xE000);
            return c;
        }
    }
}

TEST(Encoding, RandomUnicodeComesBackUnchanged) {
    std::mt19937 rng(1618);
    for (int round = 0; round < 3000; ++round) {
        Bytes file = rng() % 4 == 0 ? Bytes(kUtf8Bom) : Bytes();
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) file += utf8_of(random_char(rng));
        const DecodedText d = detect(file);
        ASSERT_EQ(encode_text(d.text, d.encoding), file) << round;
    }
}

// Random bytes as a scramble leaves them: GBK pairs, four-byte forms, their halves, odd bytes.
Bytes random_document(std::mt19937& rng) {
    Bytes t;
    const int n = static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) {
        switch (rng() % 6) {
            case 0: t += static_cast<char>(1 + rng() % 0x7F); break;
            case 1: t += "\xD6\xD0"; break;
            case 2: t += kGrinGb; break;
            case 3: t += kGrinGb.substr(rng() % 2 * 2, 2); break;
            case 4: t += "\r\n"; break;
            default: t += static_cast<char>(0x80 + rng() % 0x80); break;
        }
    }
    return t;
}

TEST(Encoding, RandomDocumentBytesSurviveUtf8) {
    std::mt19937 rng(2718);
    for (int round = 0; round < 3000; ++round) {
        const Bytes document = random_document(rng);
        const Bytes file = encode_text(document, TextEncoding::utf8);
        ASSERT_EQ(decode_text(file, EncodingChoice::utf8, "f").text, document) << round;
    }
}

TEST(Encoding, ChunksCutAnywhereGiveTheWholeConversion) {
    std::mt19937 rng(31415);
    for (int round = 0; round < 500; ++round) {
        const Bytes document = random_document(rng) + random_document(rng);
        for (const auto encoding : {TextEncoding::utf8, TextEncoding::utf8_bom, TextEncoding::gbk}) {
            const Bytes whole = encode_text(document, encoding);
            TextEncoder encoder(encoding);
            Bytes out;
            for (std::size_t at = 0; at < document.size();) {
                const std::size_t n = std::min<std::size_t>(rng() % 4, document.size() - at);
                encoder.put(BytesView(document).substr(at, n), out);
                at += n;
            }
            encoder.finish(out);
            ASSERT_EQ(out, whole) << round;
        }
    }
}

// A text that starts with U+FEFF keeps it: written after a mark, which reading drops.
TEST(Encoding, ALeadingZeroWidthNoBreakSpaceSurvives) {
    const Bytes feff = "\x84\x31\x95\x33";
    const Bytes file = encode_text(feff + "a", TextEncoding::utf8);
    EXPECT_EQ(file, Bytes(kUtf8Bom) + Bytes(kUtf8Bom) + "a");
    const DecodedText back = detect(file);
    EXPECT_EQ(back.text, feff + "a");
    EXPECT_EQ(back.encoding, TextEncoding::utf8_bom);
    EXPECT_EQ(encode_text("a" + feff, TextEncoding::utf8), "a" + Bytes(kUtf8Bom));  // not first: as it is
    TextEncoder encoder(TextEncoding::utf8);
    Bytes out;
    for (const char c : feff) encoder.put(BytesView(&c, 1), out);
    encoder.finish(out);
    EXPECT_EQ(out, Bytes(kUtf8Bom) + Bytes(kUtf8Bom));
}

// The lookups agree with glibc's converter, asked character by character.
TEST(Encoding, EveryBmpCharacterAndPairAsIconvConvertsIt) {
    const iconv_t to_gb = ::iconv_open("GB18030", "UTF-8");
    const iconv_t to_utf8 = ::iconv_open("UTF-8", "GB18030");
    ASSERT_NE(to_gb, reinterpret_cast<iconv_t>(-1));
    const auto convert = [](iconv_t cd, const Bytes& in, Bytes& out) {
        char buf[16];
        char* ip = const_cast<char*>(in.data());
        char* op = buf;
        std::size_t il = in.size(), ol = sizeof buf;
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (::iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return false;
        out.assign(buf, op);
        return true;
    };
    Bytes utf8, gb;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c < 0xE000) || (c >= 0xF780 && c <= 0xF7FF)) continue;
        Bytes one;
        if (!convert(to_gb, utf8_of(c), one)) continue;
        utf8 += utf8_of(c);
        gb += one;
    }
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const Bytes pair{static_cast<char>(lead), static_cast<char>(trail)};
            Bytes one;
            ASSERT_TRUE(convert(to_utf8, pair, one));
            utf8 += one;
            gb += pair;
        }
    ::iconv_close(to_gb);
    ::iconv_close(to_utf8);
    EXPECT_EQ(decode_text(utf8, EncodingChoice::utf8, "f").text, gb);
    EXPECT_EQ(encode_text(gb, TextEncoding::utf8), utf8);
}

TEST(Encoding, AnEmptyTextWithAMarkIsTheMark) {
    EXPECT_EQ(encode_text("", TextEncoding::utf8_bom), kUtf8Bom);
    TextEncoder encoder(TextEncoding::utf8_bom);
    Bytes out;
    encoder.finish(out);
    EXPECT_EQ(out, kUtf8Bom);
}

}  // namespace
}  // namespace kelpo

namespace kelpo {
namespace {

Bytes utf16le(std::u16string_view s) {
    Bytes out("\xFF\xFE");
    for (const char16_t u : s) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    }
    return out;
}

Bytes utf16be(std::u16string_view s) {
    Bytes out("\xFE\xFF");
    for (const char16_t u : s) {
        out += static_cast<char>(u >> 8);
        out += static_cast<char>(u & 0xFF);
    }
    return out;
}

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const EncodingError& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// Each file becomes the document's bytes and is written back byte for byte; given or found
// alike, except Big5, which is only given.
TEST(WideEncodings, FilesRoundTripByteForByte) {
    struct Case {
        Bytes file;
        EncodingChoice choice;
        TextEncoding encoding;
        Bytes document;
    } cases[] = {
        {utf16le(u"中a\r\n€😀"), EncodingChoice::detect, TextEncoding::utf16le,
         "\xD6\xD0"
         "a\r\n\xA2\xE3\x94\x39\xFC\x36"},
        {utf16le(u"中a\r\n€😀"), EncodingChoice::utf16, TextEncoding::utf16le,
         "\xD6\xD0"
         "a\r\n\xA2\xE3\x94\x39\xFC\x36"},
        {utf16be(u"中a\r\n€😀"), EncodingChoice::detect, TextEncoding::utf16be,
         "\xD6\xD0"
         "a\r\n\xA2\xE3\x94\x39\xFC\x36"},
        {utf16le(u"\uFEFFx"), EncodingChoice::detect, TextEncoding::utf16le,
         "\x84\x31\x95\x33x"},                                                       // a second mark is text
        {utf16le(u"中"), EncodingChoice::utf16, TextEncoding::utf16le, "\xD6\xD0"},  // no zero byte: given
        {utf16le(u""), EncodingChoice::detect, TextEncoding::utf16le, ""},  // an empty document saved
        {utf16be(u""), EncodingChoice::detect, TextEncoding::utf16be, ""},
        {utf16le(u"\uF780"), EncodingChoice::utf16, TextEncoding::utf16le, "\x80"},  // an escape is its byte
        {"\xA4\xA4\xA4\xE5\r\n\xC5\xE9", EncodingChoice::big5, TextEncoding::big5,
         "\xD6\xD0\xCE\xC4\r\n\xF3\x77"},                                            // 中文 體
        {"\xC8\x79", EncodingChoice::big5, TextEncoding::big5, "\x83\x39\xE2\x38"},  // Big5's own U+F7E5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file));
        const DecodedText read = decode_text(c.file, c.choice, "f.txt");
        EXPECT_EQ(read.encoding, c.encoding);
        EXPECT_EQ(read.text, c.document);
        EXPECT_EQ(encode_text(read.text, read.encoding), c.file);
        // Cut anywhere, the chunks give the same file.
        for (std::size_t cut = 1; cut < 6; ++cut) {
            TextEncoder encoder(read.encoding);
            Bytes out;
            for (std::size_t i = 0; i < read.text.size(); i += cut)
                encoder.put(BytesView(read.text).substr(i, cut), out);
            encoder.finish(out);
            EXPECT_EQ(out, c.file) << "cut " << cut;
        }
    }
}

// Line breaks of UTF-16 become CR LF after converting, and a scrambled text (bytes that are
// no character) survives a UTF-16 file.
TEST(WideEncodings, Utf16LinesAndBytesThatAreNoCharacter) {
    EXPECT_EQ(decode_text(utf16le(u"a\nb\rc\r\n"), EncodingChoice::detect, "f").text, "a\r\nb\r\nc\r\n");
    const Bytes scrambled = "\x80\xD6\r\n\x94\x39\xFF";
    for (const TextEncoding e : {TextEncoding::utf16le, TextEncoding::utf16be}) {
        const Bytes file = encode_text(scrambled, e);
        EXPECT_EQ(decode_text(file, EncodingChoice::detect, "f").text, scrambled);
    }
}

// A file that is not in the encoding given says which encoding failed at which line; found
// rather than given, a UTF-16 look-alike is a file with a zero byte, as any other.
TEST(WideEncodings, BadInputNamesTheEncodingAndTheLine) {
    const std::u16string lone = {u'a', u'\r', u'\n', u'b', u'\n', char16_t{0xD800}, u'x'};
    const std::u16string low = {u'a', char16_t{0xDC00}};
    struct Case {
        Bytes file;
        EncodingChoice choice;
        std::vector<std::string> said;
    } cases[] = {
        {utf16le(lone), EncodingChoice::utf16, {"UTF-16", "line 3", "D800", "f.txt"}},
        {utf16be(low), EncodingChoice::utf16, {"UTF-16", "line 1", "DC00"}},
        {utf16le(u"ab\r\n") + "c", EncodingChoice::utf16, {"UTF-16", "line 2", "odd"}},
        {utf16le(std::u16string(u"a\r\n\0b", 5)), EncodingChoice::utf16, {"UTF-16", "line 2", "U+0000"}},
        {"ab\r\n", EncodingChoice::utf16, {"UTF-16", "byte-order mark"}},
        {utf16le(lone), EncodingChoice::detect, {"zero byte", "offset 3"}},
        {utf16le(u"ab\r\n") + "c", EncodingChoice::detect, {"zero byte"}},
        {"\xA4\xA4\r\nok\r\n\xFF\xA1\r\n", EncodingChoice::big5, {"Big5", "line 3", "FF"}},
        {"\xA4\xA4\r\n\xA4", EncodingChoice::big5, {"Big5", "line 2", "A4"}},  // cut short
        // Two Big5 forms of one character: saved, the file would change.
        {"ok\r\n\xF9\xF9", EncodingChoice::big5, {"Big5", "line 2", "F9 F9", "A2 A4"}},
    };
    for (const Case& c : cases) {
        const std::string m = message_of([&] { decode_text(c.file, c.choice, "f.txt"); });
        for (const std::string& s : c.said) EXPECT_NE(m.find(s), std::string::npos) << s << " not in: " << m;
    }
}

// A character Big5 lacks, or a byte that is no character, refuses the save naming the
// first line that holds one, however the text is cut.
TEST(WideEncodings, Big5RefusesWhatItLacksNamingTheLine) {
    struct Case {
        Bytes document;
        std::vector<std::string> said;
    } cases[] = {
        {"ok\r\n\xD6\xD0\r\nx\x94\x39\xFC\x36\r\n\xA2\xE3", {"line 3", "😀", "U+1F600"}},
        {"\xD6\xD0\r\n\x80", {"line 2", "byte 80"}},
        {"\xBC\xF2", {"line 1", "简", "U+7B80"}},  // a simplified character
        {"\xA2\xE3\xD6\xD0", {}},                  // € and 中: Big5 has both
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 1; cut <= c.document.size(); ++cut) {
            const std::string m = message_of([&] {
                TextEncoder encoder(TextEncoding::big5);
                Bytes out;
                for (std::size_t i = 0; i < c.document.size(); i += cut)
                    encoder.put(BytesView(c.document).substr(i, cut), out);
                encoder.finish(out);
            });
            if (c.said.empty()) {
                EXPECT_EQ(m, "(nothing thrown)");
            }
            for (const std::string& s : c.said)
                EXPECT_NE(m.find(s), std::string::npos) << s << " not in: " << m << " cut " << cut;
        }
    }
}

TEST(WideEncodings, NamesAndChoices) {
    EXPECT_EQ(encoding_name(TextEncoding::utf16le), "UTF-16 LE");
    EXPECT_EQ(encoding_name(TextEncoding::utf16be), "UTF-16 BE");
    EXPECT_EQ(encoding_name(TextEncoding::big5), "Big5");
    EXPECT_EQ(chosen_encoding(TextEncoding::utf16be, EncodingChoice::utf16), TextEncoding::utf16be);
    EXPECT_EQ(chosen_encoding(TextEncoding::gbk, EncodingChoice::utf16), TextEncoding::utf16le);
    EXPECT_EQ(chosen_encoding(TextEncoding::utf16be, EncodingChoice::detect), TextEncoding::utf16be);
    EXPECT_EQ(chosen_encoding(TextEncoding::utf8, EncodingChoice::big5), TextEncoding::big5);
    EXPECT_EQ(chosen_encoding(TextEncoding::big5, EncodingChoice::utf8), TextEncoding::utf8);
}

}  // namespace
}  // namespace kelpo
