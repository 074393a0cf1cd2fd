#include "text/gbk/gb18030.h"

#include <gtest/gtest.h>

#include <random>

#include "text/gbk/gbk.h"

namespace kelpo {
namespace {

Bytes form_bytes(char32_t c) {
    Bytes out;
    form_of(c).append_to(out);
    return out;
}

// Characters and their own forms, from the GB18030 charts: the two-byte forms Qt's GBK lacks,
// the vertical punctuation, the characters past the BMP that have a pair, and the ends of
// each four-byte range.
TEST(Gb18030, KnownCharactersAndTheirForms) {
    struct Case {
        char32_t c;
        Bytes form;
    };
    const Case cases[] = {
        {U'A', "A"},
        {U'中', "\xD6\xD0"},
        {U'€', "\xA2\xE3"},
        {U'ḿ', "\xA8\xBC"},
        {U'ǹ', "\xA8\xBF"},
        {U'〾', "\xA9\x89"},
        {U'⿰', "\xA9\x8A"},
        {U'䶮', "\xFE\x9F"},
        {0xFE10, "\xA6\xD9"},
        {0xFE11, "\xA6\xDB"},
        {0xFE12, "\xA6\xDA"},
        {0xFE19, "\xA6\xF3"},
        {0xE000, "\xAA\xA1"},  // the first user-defined pair
        {0x20087, "\xFE\x51"},
        {0x0080, "\x81\x30\x81\x30"},
        {0xFFFF, "\x84\x31\xA4\x39"},
        {0x10000, "\x90\x30\x81\x30"},
        {0x1F600, "\x94\x39\xFC\x36"},
        {0x10FFFF, "\xE3\x32\x9A\x35"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<unsigned>(k.c));
        EXPECT_EQ(form_bytes(k.c), k.form);
        const TextUnit u = unit_at(k.form, 0);
        EXPECT_TRUE(u.character);
        EXPECT_EQ(u.c, k.c);
        EXPECT_EQ(u.length, k.form.size());
    }
}

TEST(Gb18030, WhatHasNoForm) {
    // U+E78D-U+E796 were the vertical forms' private-use stand-ins: their pairs went to
    // U+FE10-U+FE19.
    for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF},
                             char32_t{0xE78D}, char32_t{0xE796}})
        EXPECT_FALSE(form_of(c)) << static_cast<unsigned>(c);
}

// Every pair and every four-byte form with a character is that character's own form, and
// every character's form reads back as it: one table seen from both sides.
TEST(Gb18030, PairsFormsAndCharactersAgree) {
    std::size_t pairs = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const char32_t c =
                codepoint_of(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (!c) continue;
            ++pairs;
            const Gb18030Form f = form_of(c);
            ASSERT_EQ(f.length, 2) << std::hex << lead << trail;
            ASSERT_EQ(f.bytes, lead << 8 | trail);
        }
    // GBK's 21,886 characters and 1,894 user-defined ones, with GB18030's additions.
    EXPECT_GT(pairs, 23000u);
    std::size_t forms = 0;
    for (std::size_t k = 0; k < kBmpCharForms; ++k) {
        const std::uint32_t four = (0x81 + k / 12600) << 24 | (0x30 + k / 1260 % 10) << 16 |
                                   (0x81 + k / 10 % 126) << 8 | (0x30 + k % 10);
        const char32_t c = codepoint_of_four(four);
        if (!c) continue;
        ++forms;
        ASSERT_LT(c, 0x10000u);
        ASSERT_EQ(form_of(c).bytes, four);
    }
    EXPECT_GT(forms, 39000u);
    std::size_t without_form = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const Gb18030Form f = form_of(c);
        if (c >= 0xD800 && c <= 0xDFFF) {
            ASSERT_FALSE(f);
            continue;
        }
        if (!f) {
            // Only a few private-use characters whose pairs GB18030 gave to new characters.
            ASSERT_TRUE(c >= 0xE000 && c <= 0xF8FF) << std::hex << static_cast<unsigned>(c);
            ++without_form;
            continue;
        }
        Bytes b;
        f.append_to(b);
        const TextUnit u = unit_at(b, 0);
        ASSERT_TRUE(u.character && u.c == c && u.length == b.size()) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_LT(without_form, 40u);
}

TEST(Gb18030, AFourByteFormWhoseCharacterHasAPairIsNoCharacter) {
    // U+20087's own form is FE 51, U+FE10's A6 D9: the four-byte forms they would have are none.
    for (const Bytes& linear : {Bytes("\x95\x32\x90\x31"), Bytes("\x84\x31\x82\x36")}) {
        EXPECT_EQ(codepoint_of_four(four_bytes_at(linear.data())), 0u);
        const TextUnit u = unit_at(linear, 0);
        EXPECT_FALSE(u.character);
        EXPECT_EQ(u.length, 4);
    }
}

// Units cut a text exactly where the editor's character rule does, whatever the bytes.
TEST(Gb18030, UnitsCutWhereTheCharacterRuleDoes) {
    struct Case {
        Bytes text;
        std::uint8_t length;
        bool character;
    };
    const Case cases[] = {
        {"\x81", 1, false},  // a lone lead at the end
        {"\x80", 1, false},
        {"\xFF", 1, false},
        {"\x81\x30", 1, false},  // half a form
        {"\x81\x30\x81", 1, false},
        {"\x84\x31\xA5\x30", 1, false},  // past the BMP forms: no place for a character
        {"\x84\x31\x82\x36", 4, false},  // a form without a character
        {"\xA2\xA0", 2, true},           // every pair is a character, most of these private-use
        {"\x0A", 1, true},
    };
    for (const Case& k : cases) {
        const TextUnit u = unit_at(k.text, 0);
        EXPECT_EQ(u.length, k.length) << testing::PrintToString(k.text);
        EXPECT_EQ(u.character, k.character) << testing::PrintToString(k.text);
    }
    std::mt19937 rng(20);
    for (int round = 0; round < 2000; ++round) {
        Bytes text;
        for (int k = 0; k < 24; ++k) {
            const unsigned r = rng() % 4;
            text += static_cast<char>(r == 0 ? 0x30 + rng() % 10 : r == 1 ? 0x81 + rng() % 4 : rng() % 256);
        }
        for (std::size_t i = 0; i < text.size();) {
            const TextUnit u = unit_at(text, i);
            ASSERT_EQ(u.length, gb18030_char_length(text, i)) << testing::PrintToString(text) << " at " << i;
            i += u.length;
        }
    }
}

TEST(Gb18030, WhatTheViewBoxes) {
    for (const char32_t c :
         {U'A', U' ', U'中', U'€', char32_t{0xFE10}, char32_t{0xA0}, char32_t{0xFFFC}, char32_t{0x1F600}})
        EXPECT_TRUE(shows_glyph(c)) << std::hex << static_cast<unsigned>(c);
    for (const char32_t c :
         {char32_t{0x01}, char32_t{'\t'}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x9F}, char32_t{0xE000},
          char32_t{0xF780}, char32_t{0xF8FF}, char32_t{0xFDD0}, char32_t{0xFFFE}, char32_t{0x2028},
          char32_t{0x2029}, char32_t{0xFFFD}, char32_t{0xF0000}, char32_t{0x10FFFF}, char32_t{0x1FFFF}})
        EXPECT_FALSE(shows_glyph(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(look_of(unit_at("\xA2\xE3", 0)), Look::glyph);
    EXPECT_EQ(look_of(unit_at("\xAA\xA1", 0)), Look::boxes);          // private use
    EXPECT_EQ(look_of(unit_at("\x81\x30\x81\x30", 0)), Look::boxes);  // U+0080
    EXPECT_EQ(look_of(unit_at("\x84\x31\x82\x36", 0)), Look::boxes);
}

TEST(Gb18030, DecodingGivesCharactersAndMarksTheRest) {
    const Bytes text = "a\xA2\xE3\xFF\x81\r\n\x84\x31\x82\x36\x94\x39\xFC\x36";
    EXPECT_EQ(to_utf32(text, NoCharAs::escape),
              std::u32string(U"a€\uF7FF\uF781\r\n\uF7841\uF7826") + char32_t{0x1F600});
    EXPECT_EQ(to_utf16(text, NoCharAs::replacement), u"a€\uFFFD\uFFFD\r\n\uFFFD\uFFFD\uFFFD\uFFFD\U0001F600");
    EXPECT_EQ(to_utf8(text, NoCharAs::escape), "a\u20AC\uF7FF\uF781\r\n\uF7841\uF7826\U0001F600");
    EXPECT_EQ(to_utf8("\xAA\xA1", NoCharAs::replacement), "\uE000");  // boxed, yet a character
}

TEST(Gb18030, EncodingTakesEachCharactersOwnForm) {
    EXPECT_EQ(from_utf32(U"a€︐中\U00020087\U0001F600", EscapesAs::bytes),
              "a\xA2\xE3\xA6\xD9\xD6\xD0\xFE\x51\x94\x39\xFC\x36");
    EXPECT_EQ(from_utf16(u"\uF7FF\uF781x", EscapesAs::bytes), "\xFF\x81x");
    EXPECT_EQ(from_utf16(u"\uF7FF\uF700", EscapesAs::question_mark), "??");
    const std::u16string lone = {u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}};
    EXPECT_EQ(from_utf16(lone, EscapesAs::bytes), "a?b?");
    EXPECT_EQ(from_utf8("\xE2\x82\xAC\xC0\xAF\xED\xA0\x80z", EscapesAs::bytes), "\xA2\xE3?????z");
    EXPECT_EQ(from_utf32(std::u32string{char32_t{0x110000}}, EscapesAs::bytes), "?");
}

// Decoding with escapes and encoding them back as bytes gives any text back.
TEST(Gb18030, EscapedTextRoundTrips) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes text;
        const int n = static_cast<int>(rng() % 40);
        for (int k = 0; k < n; ++k) {
            const unsigned r = rng() % 5;
            text += static_cast<char>(r == 0 ? 0x30 + rng() % 10 : r == 1 ? 0x81 + rng() % 20 : rng() % 256);
        }
        ASSERT_EQ(from_utf32(to_utf32(text, NoCharAs::escape), EscapesAs::bytes), text);
        ASSERT_EQ(from_utf16(to_utf16(text, NoCharAs::escape), EscapesAs::bytes), text);
        ASSERT_EQ(from_utf8(to_utf8(text, NoCharAs::escape), EscapesAs::bytes), text);
    }
}

}  // namespace
}  // namespace kelpo
