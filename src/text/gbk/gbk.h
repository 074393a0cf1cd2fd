#pragma once
// GBK character structure: a lead byte 0x81-0xFE followed by a trail byte 0x40-0x7E or
// 0x80-0xFE is one double-byte character; every other byte stands alone.

#include <cstddef>
#include <cstdint>

#include "text/bytes/bytes.h"

namespace kelpo {

constexpr bool is_gbk_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool is_gbk_trail(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }

// Length (1 or 2) of the character starting at byte offset pos; pos must be inside text.
std::size_t gbk_char_length(BytesView text, std::size_t pos);

// Whether byte offset pos (0..size) starts a character when text is read from its start.
// O(pos); callers that walk a text keep their own position instead.
bool is_gbk_char_boundary(BytesView text, std::size_t pos);

// The longest prefix of text of at most max_bytes bytes that ends on a character boundary.
BytesView gbk_prefix(BytesView text, std::size_t max_bytes);

// GB18030's four-byte forms: lead, digit 0x30-0x39, lead, digit. The byte rules take them as
// the four single bytes they are under GBK; conversion and display take them as a character.
constexpr bool is_gb18030_digit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Whether the four bytes at offset i of text have that shape.
inline bool is_gb18030_four_byte(BytesView text, std::size_t i) {
    return i + 3 < text.size() && is_gbk_lead(byte_at(text, i)) && is_gb18030_digit(byte_at(text, i + 1)) &&
           is_gbk_lead(byte_at(text, i + 2)) && is_gb18030_digit(byte_at(text, i + 3));
}

// Four bytes as one big-endian word.
inline std::uint32_t four_bytes_at(const char* p) {
    const auto b = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The four-byte forms of BMP characters start with 0x81-0x84: kBmpFourByteForms of them,
// numbered by bmp_four_byte_index (the form as four_bytes_at gives it).
inline constexpr unsigned char kLastBmpFourByteLead = 0x84;
inline constexpr std::size_t kBmpFourByteForms = 4 * 10 * 126 * 10;
// The place of a four-byte form (as four_bytes_at gives it) in GB18030's sequence of them.
inline std::size_t four_byte_index(std::uint32_t four) {
    const unsigned b1 = four >> 24, b2 = (four >> 16) & 0xFF, b3 = (four >> 8) & 0xFF, b4 = four & 0xFF;
    return ((b1 - 0x81) * 10 + (b2 - 0x30)) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30);
}
inline std::size_t bmp_four_byte_index(std::uint32_t four) { return four_byte_index(four); }

// GB18030 gives a character to the first kBmpCharForms forms (the BMP characters without a
// two-byte form) and to the 0x100000 forms from 90 30 81 30 on (U+10000-U+10FFFF); the rest
// have none.
inline constexpr std::size_t kBmpCharForms = 39420;
inline constexpr std::size_t kFirstSupplementaryForm = 189000;  // the index of 90 30 81 30
inline constexpr bool is_gb18030_char_index(std::size_t index) {
    return index < kBmpCharForms ||
           (index >= kFirstSupplementaryForm && index < kFirstSupplementaryForm + 0x100000);
}

// Whether the four bytes at offset i of text are a four-byte form that is a character.
inline bool is_gb18030_char(BytesView text, std::size_t i) {
    return is_gb18030_four_byte(text, i) &&
           is_gb18030_char_index(four_byte_index(four_bytes_at(text.data() + i)));
}

// Length (1, 2 or 4) of the character at pos as the editor takes it: gbk_char_length, and a
// four-byte form that is a character is one. Byte rules keep gbk_char_length.
inline std::size_t gb18030_char_length(BytesView text, std::size_t pos) {
    if (pos + 1 >= text.size() || !is_gbk_lead(byte_at(text, pos))) return 1;
    const unsigned char next = byte_at(text, pos + 1);
    if (is_gbk_trail(next)) return 2;
    return is_gb18030_digit(next) && is_gb18030_char(text, pos) ? 4 : 1;
}

}  // namespace kelpo
