#pragma once
// The one GB18030 codec: which character every two-byte pair and every four-byte form of the
// document's bytes is, and which bytes every character is. The table comes from the C
// library's iconv at build time (src/text/gbk/tools/make_gb18030_table.cpp) and is compiled in,
// so nothing is built at start-up and a C library without GB18030 does not matter. When
// cross-compiling, CMake builds that program with KELPO_HOST_CXX, or takes the file named by
// KELPO_GB18030_TABLE (what the program wrote on another machine).
//
// A pair or form is a character only when the character's own form is those bytes (it
// encodes back to them). What the view draws is a separate question, answered by
// shows_glyph: a character it does not draw is shown as the framed hex boxes of its bytes,
// yet copies, saves and converts as itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/bytes/bytes.h"
#include "text/gbk/gb18030_data.h"
#include "text/gbk/gbk.h"

namespace kelpo {

// The number of two-byte pairs: lead 0x81-0xFE, trail 0x40-0x7E or 0x80-0xFE.
inline constexpr std::size_t kGbkPairCount = 126 * 190;

// The place of a pair (a GBK lead and trail) in 0..kGbkPairCount.
constexpr std::size_t pair_index(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(lead - 0x81) * 190 + trail - 0x40 - (trail > 0x7F ? 1 : 0);
}

// The character whose own form is the pair lead, trail (a GBK lead and trail), 0 when none
// (the pair is unassigned, or its character's form is other bytes).
inline char32_t codepoint_of(unsigned char lead, unsigned char trail) {
    return is_gbk_lead(lead) && is_gbk_trail(trail) ? gb18030_data::kPairChar[pair_index(lead, trail)] : 0;
}

// The character whose own form is the four-byte form (big-endian, as four_bytes_at gives it;
// the shape is_gb18030_four_byte), 0 when none.
char32_t codepoint_of_four(std::uint32_t four);

// A character's own GB18030 bytes: big-endian in bytes, length 1, 2 or 4; 0 when none.
struct Gb18030Form {
    std::uint32_t bytes = 0;
    std::uint8_t length = 0;

    explicit operator bool() const { return length != 0; }
    void append_to(Bytes& out) const {
        for (int k = length - 1; k >= 0; --k) out += static_cast<char>(bytes >> (8 * k) & 0xFF);
    }
};

// c's own form: itself below 0x80, its pair where GB18030 has one (€ is A2 E3), else four
// bytes; none for a surrogate and past U+10FFFF.
Gb18030Form form_of(char32_t c);

// One unit of the document's bytes: a byte below 0x80 (a character), a pair, a four-byte
// form whose place GB18030 gives a character, or a single byte that starts none of these.
// A pair or form without a character is a unit of its length with character false; so are
// the single bytes. Units cut bytes exactly as gb18030_char_length does.
struct TextUnit {
    char32_t c = 0;  // the character, when character
    std::uint8_t length = 1;
    bool character = false;
};

// unit_at where the byte at i is 0x80 or more and starts no pair: a four-byte form, or a
// single byte.
TextUnit four_byte_unit_at(BytesView text, std::size_t i);

// The unit starting at offset i of text (i < text.size()).
inline TextUnit unit_at(BytesView text, std::size_t i) {
    const unsigned char b = byte_at(text, i);
    if (b < 0x80) return {b, 1, true};
    if (i + 1 < text.size() && is_gbk_lead(b) && is_gbk_trail(byte_at(text, i + 1))) {
        const char32_t c = gb18030_data::kPairChar[pair_index(b, byte_at(text, i + 1))];
        return {c, 2, c != 0};
    }
    return four_byte_unit_at(text, i);
}

// Whether the view draws character c as its glyph. Controls (C0 and C1; the view draws a tab
// itself), private-use characters, noncharacters, U+2028, U+2029 and U+FFFD are drawn as
// the boxes of their bytes.
inline bool shows_glyph(char32_t c) {
    if (c < 0xA0) return c >= 0x20 && c < 0x7F;
    if (c < 0x2028) return true;  // the bulk of every Chinese text
    const bool private_use = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return !private_use && !noncharacter && !(c >= 0xD800 && c <= 0xDFFF) && c != 0x2028 && c != 0x2029 &&
           c != 0xFFFD && c <= 0x10FFFF;
}

// How the view shows a unit: its glyph, or one framed hex box for each of its bytes.
enum class Look : std::uint8_t { glyph, boxes };
inline Look look_of(const TextUnit& u) { return u.character && shows_glyph(u.c) ? Look::glyph : Look::boxes; }

// What each byte of a unit that is no character becomes in decoded text: the escape
// U+F700 + byte (what a UTF-8 save writes; a digit of a four-byte form stays the digit), or
// U+FFFD (what other programs are given).
enum class NoCharAs : std::uint8_t { escape, replacement };

inline constexpr char32_t kByteEscapeBase = 0xF700;

// The document's bytes as characters: every character unit as its character (line breaks
// and controls included), every byte of the rest as no_char says.
std::u32string to_utf32(BytesView text, NoCharAs no_char);
std::u16string to_utf16(BytesView text, NoCharAs no_char);
Bytes to_utf8(BytesView text, NoCharAs no_char);

// What U+F700-U+F7FF becomes on the way back: the byte it stands for (the editor's own
// escapes), or '?' (from outside, where they are nothing of ours).
enum class EscapesAs : std::uint8_t { bytes, question_mark };

// Characters as the document's bytes: each its form_of; U+F700-U+F7FF as escapes says; a
// lone surrogate, an ill-formed UTF-8 byte and anything past U+10FFFF as '?'.
Bytes from_utf32(std::u32string_view text, EscapesAs escapes);
Bytes from_utf16(std::u16string_view text, EscapesAs escapes);
Bytes from_utf8(BytesView utf8, EscapesAs escapes);

}  // namespace kelpo
