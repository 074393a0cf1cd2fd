#pragma once
// GBK bytes to the characters the view draws, and text from elsewhere back to GBK bytes.
//
// A byte below 0x80 other than a control byte is its character; a lead/trail pair whose GBK
// character round-trips through the platform's converter is that character (the user-defined
// areas, which map into the private-use block, have none); every other byte
// (a control byte, a lone CR or LF, 0x80, 0xFF, a lone lead byte, each byte of an unassigned
// pair) is shown as a framed hex box. A tab is a tab.

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

#include "text/bytes.h"

namespace kelpo {

class DisplayCodec {
public:
    static const DisplayCodec& instance();

    // The character of the pair lead, trail, or 0 when it has none.
    char16_t pair_char(unsigned char lead, unsigned char trail) const {
        return m_pair_to_char[static_cast<std::size_t>(lead << 8 | trail)];
    }
    // Whether the single byte b is drawn as itself (printable ASCII and the space).
    static bool is_plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

    // Bytes as text for other programs: CR LF and the characters as they are, a lone CR or LF
    // and a high byte that is no character as U+FFFD.
    QString to_unicode(BytesView bytes) const;
    // to_unicode(ch).size() for one character ch (one or two bytes, or CR LF).
    int unicode_length(BytesView ch) const {
        if (ch.size() == 2 && ch[0] != '\r' && pair_char(byte_at(ch, 0), byte_at(ch, 1))) return 1;
        return static_cast<int>(ch.size());
    }
    // Text from the clipboard or an input method: every line break (CR LF, CR, LF, U+2028,
    // U+2029) becomes CR LF, a zero is dropped, a character GBK lacks takes its four-byte
    // GB18030 form, and what has none (a lone surrogate, U+F700-U+F7FF) becomes '?'.
    Bytes to_gbk(QStringView text) const;

private:
    DisplayCodec();

    std::array<char16_t, 65536> m_pair_to_char{};
    std::array<std::uint16_t, 65536> m_char_to_pair{};
};

}  // namespace kelpo
