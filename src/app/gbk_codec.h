#pragma once
// The lossless map between the document's bytes and the text of the dialogs' and message
// boxes' widgets; the characters come from the one codec (text/gb18030.h).
//
// Bytes to characters: CR LF -> '\n'; a byte below 0x80 -> that character; a pair or
// four-byte form -> the character whose own form it is (a surrogate pair past the BMP),
// unless that character is one the widget would not give back (a line break, a
// noncharacter, U+FFFC) or one of the escapes below; every other byte (a lone CR or LF, 0x80,
// 0xFF, a lone lead byte, the bytes of such a pair, the high bytes of such a form) -> the
// escape U+F700 + byte. So encode(decode(b)) == b for every b without a zero byte.
//
// Characters to bytes: '\n', U+2028 and U+2029 -> CR LF; an escape -> its byte; any other
// character -> its own GB18030 form; a lone surrogate, a character the widget keeps for
// itself, or one without a form -> '?'.

#include <QString>
#include <QStringView>

#include "text/bytes/bytes.h"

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
    GbkCodec() = default;
    // Bytes of one UTF-16 unit: 2 for a break, 0 for the low half of a surrogate pair.
    std::size_t unit_length(QStringView text, qsizetype i) const;
};

}  // namespace kelpo
