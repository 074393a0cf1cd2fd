#pragma once
// The lossless map between the document's GBK bytes and the editor widget's text.
//
// Bytes to characters: CR LF -> '\n'; a byte below 0x80 -> that character; a lead/trail pair
// whose GBK character round-trips -> that character; a four-byte GB18030 form (lead, digit,
// lead, digit) whose character's own form it is -> that character (a surrogate pair outside
// the BMP); every other byte (a lone CR or LF, 0x80,
// 0xFF, a lone lead byte, both bytes of an unassigned pair) -> the escape U+F700 + byte,
// a private-use block GBK never maps to. So the characters' boundaries are the GBK
// structure's, and encode(decode(b)) == b for every b without a zero byte.
//
// Characters to bytes: '\n', U+2028 and U+2029 -> CR LF; an escape -> its byte; a GBK
// character -> its pair; any other character -> its four-byte GB18030 form; a lone surrogate
// (or a character the platform's GB18030 converter lacks) -> '?'.
//
// Both directions go through the platform's GBK and GB18030 converters; the tables below
// are filled from them once.

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "text/bytes.h"

namespace kelpo {

class GbkCodec {
public:
    static const GbkCodec& instance();

    static constexpr char16_t kEscapeBase = 0xF700;
    static constexpr bool is_escape(char16_t c) { return c >= kEscapeBase && c <= kEscapeBase + 0xFF; }

    // The one decoding of the document's bytes for display.
    QString decode(BytesView bytes) const;
    // For a message box: as decode, but LF CR, CR LF, a lone CR and a lone LF all break lines.
    QString decode_message(BytesView bytes) const;
    Bytes encode(QStringView text) const;
    // Bytes that encode(text) would give, without building them.
    std::size_t encoded_length(QStringView text) const;
    // The position in text of the character that holds byte offset (its first byte or
    // later), text.size() at or past the end.
    qsizetype position_of_offset(QStringView text, std::size_t offset) const;

private:
    GbkCodec();
    void fill_bmp_four_byte_forms();
    // The four bytes (big-endian in one word) at i when they are the own form of a
    // character, which goes to out; 0 otherwise.
    std::uint32_t four_byte_char(BytesView bytes, std::size_t i, char16_t* out, int& units) const;
    // The four-byte form of a code point past the BMP, 0 when there is none.
    std::uint32_t supplementary_form(char32_t c) const;
    // Bytes of one UTF-16 unit: 2 for a break, 0 for the low half of a surrogate pair.
    std::size_t unit_length(QStringView text, qsizetype i) const;

    std::array<char16_t, 65536> m_pair_to_char{};      // 0: not a round-tripping pair
    std::array<std::uint16_t, 65536> m_char_to_pair{};  // 0: not a GBK double-byte character
    // BMP characters GBK lacks: the four-byte forms with first byte 0x81-0x84, by their index.
    std::vector<char16_t> m_four_to_char;   // 0: no character of its own
    std::vector<std::uint32_t> m_char_to_four;  // 0: no four-byte form
    // Forms past the BMP, looked up through the converter once each.
    mutable std::mutex m_supplementary_lock;
    mutable std::unordered_map<char32_t, std::uint32_t> m_supplementary;
    mutable QStringEncoder m_gb18030_encoder;
    mutable QStringDecoder m_gb18030_decoder;
};

}  // namespace kelpo
