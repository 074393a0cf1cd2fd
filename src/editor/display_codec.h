#pragma once
// GBK bytes to the characters the view draws, and text from elsewhere back to GBK bytes.
//
// A byte below 0x80 other than a control byte is its character; a lead/trail pair whose GBK
// character round-trips through the platform's converter is that character (the user-defined
// areas, which map into the private-use block, have none); a four-byte GB18030 form that
// the platform's GB18030 converter turns into one character and back into the same four
// bytes is that character (one UTF-16 unit, or a surrogate pair past the BMP; private-use
// characters and noncharacters excepted); every other byte (a control byte, a lone CR or LF,
// 0x80, 0xFF, a lone lead byte, each byte of an unassigned pair or of a form without a
// character) is shown as a framed hex box. A tab is a tab.

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "text/bytes.h"

namespace kelpo {

// Calls f(lead << 8 | trail, c) for every GBK pair that the platform's GBK converter turns into
// one character c of 0x80 or above (no U+FFFD, no surrogate) and back into the same two bytes;
// nothing when the platform has no GBK converter. Both codecs build their pair tables from it.
void for_each_round_trip_pair(const std::function<void(std::uint16_t code, char16_t c)>& f);

class DisplayCodec {
public:
    static const DisplayCodec& instance();

    // The character of the pair lead, trail, or 0 when it has none.
    char16_t pair_char(unsigned char lead, unsigned char trail) const {
        return m_pair_to_char[static_cast<std::size_t>(lead << 8 | trail)];
    }
    // The character of the four-byte form (is_gb18030_char) as its UTF-16 units in out; their
    // number, or 0 when it has none to show.
    int form_char(BytesView form, char16_t out[2]) const;
    // Whether the single byte b is drawn as itself (printable ASCII and the space).
    static bool is_plain(unsigned char b) { return b >= 0x20 && b < 0x7F; }

    // Bytes as text for other programs: CR LF and the characters as they are, a lone CR or LF
    // and a high byte that is no character as U+FFFD.
    QString to_unicode(BytesView bytes) const;
    // to_unicode(ch).size() for one character ch (one, two or four bytes, or CR LF).
    int unicode_length(BytesView ch) const {
        if (ch.size() == 2 && ch[0] != '\r' && pair_char(byte_at(ch, 0), byte_at(ch, 1))) return 1;
        char16_t units[2];
        if (ch.size() == 4)
            if (const int n = form_char(ch, units)) return n;
        return static_cast<int>(ch.size());
    }
    // Text from the clipboard or an input method: every line break (CR LF, CR, LF, U+2028,
    // U+2029) becomes CR LF, a zero is dropped, a character GBK lacks takes its four-byte
    // GB18030 form, and what has none (a lone surrogate, U+F700-U+F7FF) becomes '?'.
    Bytes to_gbk(QStringView text) const;

private:
    DisplayCodec();
    // The BMP forms' table, built on the first question about a form (most texts hold none),
    // so start-up does not wait for it.
    const std::vector<char16_t>& bmp_form_chars() const;
    void fill_bmp_forms() const;
    // The character of a form past the BMP, 0 when it has none to show; asked of the
    // converter once per form.
    char32_t supplementary_char(std::uint32_t form) const;

    std::array<char16_t, 65536> m_pair_to_char{};
    std::array<std::uint16_t, 65536> m_char_to_pair{};
    mutable std::once_flag m_bmp_once;
    mutable std::vector<char16_t> m_bmp_form_char;  // by four_byte_index; 0: none to show
    mutable std::mutex m_lock;
    mutable std::unordered_map<std::uint32_t, char32_t> m_supplementary;
};

}  // namespace kelpo
