#pragma once
// The lossless map between the document's GBK bytes and the editor widget's text.
//
// Bytes to characters: CR LF -> '\n'; a byte below 0x80 -> that character; a lead/trail pair
// whose GBK character round-trips -> that character; every other byte (a lone CR or LF, 0x80,
// 0xFF, a lone lead byte, both bytes of an unassigned pair) -> the escape U+F700 + byte,
// a private-use block GBK never maps to. So the characters' boundaries are the GBK
// structure's, and encode(decode(b)) == b for every b without a zero byte.
//
// Characters to bytes: '\n', U+2028 and U+2029 -> CR LF; an escape -> its byte; a GBK
// character -> its pair; anything GBK cannot hold -> '?' (one per code point).

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

#include "text/bytes.h"

namespace kelpo {

class GbkCodec {
public:
    static const GbkCodec& instance();

    static constexpr char16_t kEscapeBase = 0xF700;
    static constexpr bool is_escape(char16_t c) { return c >= kEscapeBase && c <= kEscapeBase + 0xFF; }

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
    // Bytes of one UTF-16 unit: 2 for a break, 0 for the low half of a surrogate pair.
    std::size_t unit_length(QStringView text, qsizetype i) const;

    std::array<char16_t, 65536> m_pair_to_char{};      // 0: not a round-tripping pair
    std::array<std::uint16_t, 65536> m_char_to_pair{};  // 0: not a GBK double-byte character
};

}  // namespace kelpo
