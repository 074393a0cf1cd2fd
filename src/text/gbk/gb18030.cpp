/*
 * Converts between GB18030 bytes and Unicode text in UTF-8, UTF-16 and UTF-32. Decoding runs
 * through one template that cuts the bytes into units and hands code points to a sink, which
 * writes the wanted encoding. Encoding goes the other way: each input is reduced to code points,
 * and one function appends the bytes of each. BMP characters are looked up in tables, while those
 * past the BMP are computed from their index unless a sorted list gives them a pair.
 */
#include "text/gbk/gb18030.h"

#include <algorithm>

#include "text/gbk/gb18030_data.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace data = gb18030_data;

namespace {

constexpr char32_t kNoForm = 0;

// The pair form of a character past the BMP, 0 when it has none.
std::uint16_t supplementary_pair(char32_t c) {
    // The binary search needs the table sorted by c.
    const data::SupplementaryPair* end = data::kSupplementaryPairs + data::kSupplementaryPairCount;
    const auto* it = std::lower_bound(data::kSupplementaryPairs, end, c,
                                      [](const data::SupplementaryPair& p, char32_t v) { return p.c < v; });
    return it != end && it->c == c ? it->pair : 0;
}

template <class Out>
void decode_into(BytesView text, NoCharAs no_char, Out&& put) {
    // Each pass moves on by the whole unit, so a unit's length must not be 0 or the loop would not
    // end.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = byte_at(text, i);
        if (b < 0x80) {
            put(b);
            ++i;
            continue;
        }
        const TextUnit u = unit_at(text, i);
        if (u.character) {
            put(u.c);
        } else {
            for (std::size_t k = 0; k < u.length; ++k) {
                const unsigned char x = byte_at(text, i + k);
                // A form's digits stay digits in an escaped text, so escapes are U+F780-U+F7FF.
                put(no_char == NoCharAs::replacement ? char32_t{0xFFFD} : x < 0x80 ? x : kByteEscapeBase + x);
            }
        }
        i += u.length;
    }
}

void put_char(char32_t c, EscapesAs escapes, Bytes& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c >= kByteEscapeBase && c <= kByteEscapeBase + 0xFF) {
        out += escapes == EscapesAs::bytes ? static_cast<char>(c - kByteEscapeBase) : '?';
    } else if (const Gb18030Form f = form_of(c)) {
        f.append_to(out);
    } else {
        out += '?';
    }
}

void put_utf8(char32_t c, Bytes& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The well-formed UTF-8 character at i of s and its length; length 0 when there is none.
char32_t read_utf8(BytesView s, std::size_t i, std::size_t& length) {
    // Past the end this reads 0, which is no continuation byte, so a sequence cut short fails the
    // cont tests.
    const auto b = [&](std::size_t k) { return i + k < s.size() ? byte_at(s, i + k) : 0u; };
    const auto cont = [&](std::size_t k) { return (b(k) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    length = 0;
    if (c < 0x80) {
        length = 1;
        return c;
    }
    // 0xC0 and 0xC1 could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF && cont(1)) {
        length = 2;
        return (c & 0x1Fu) << 6 | (b(1) & 0x3Fu);
    }
    if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
        // After 0xE0 a low second byte is overlong; after 0xED a high one would encode a
        // surrogate.
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;
        length = 3;
        return (c & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    }
    if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
        // The same for 0xF0, and 0xF4 with 0x90 or more would pass U+10FFFF.
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;
        length = 4;
        return (c & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
    }
    return 0;
}

}  // namespace

char32_t codepoint_of_four(std::uint32_t four) {
    const std::size_t index = four_byte_index(four);
    if (index < kBmpCharForms) return data::kBmpFourChar[index];
    // Indexes between the BMP forms and the supplementary ones, or past U+10FFFF, have no
    // character.
    if (index < kFirstSupplementaryForm || index >= kFirstSupplementaryForm + 0x100000) return 0;
    const auto c = static_cast<char32_t>(0x10000 + (index - kFirstSupplementaryForm));
    // A character written as a pair is not also read from four bytes, so decoding agrees with the
    // form that form_of picks.
    return supplementary_pair(c) ? kNoForm : c;
}

Gb18030Form form_of(char32_t c) {
    if (c < 0x80) return {c, 1};
    if (c < 0x10000) {
        const std::uint32_t f = data::kBmpForm[c];
        if (!f) return {};
        return {f, static_cast<std::uint8_t>(f < 0x10000 ? 2 : 4)};
    }
    if (c > 0x10FFFF) return {};
    if (const std::uint16_t pair = supplementary_pair(c)) return {pair, 2};
    const std::uint32_t index = kFirstSupplementaryForm + (c - 0x10000);
    // The index is split into digits of base 10, 126 and 10 from the last byte up, hence the steps
    // 10, 1260 and 12600. Index 1261 gives 81 31 81 31.
    const std::uint32_t four = (0x81 + index / 12600) << 24 | (0x30 + index / 1260 % 10) << 16 |
                               (0x81 + index / 10 % 126) << 8 | (0x30 + index % 10);
    return {four, 4};
}

TextUnit four_byte_unit_at(BytesView text, std::size_t i) {
    if (!is_gb18030_char(text, i)) return {};
    const char32_t c = codepoint_of_four(four_bytes_at(text.data() + i));
    // With no character the length is still 4, so a caller steps over the whole form; an empty
    // unit means the bytes are not a four-byte form.
    return {c, 4, c != 0};
}

std::u32string to_utf32(BytesView text, NoCharAs no_char) {
    std::u32string out;
    out.reserve(text.size());
    decode_into(text, no_char, [&](char32_t c) { out += c; });
    return out;
}

std::u16string to_utf16(BytesView text, NoCharAs no_char) {
    std::u16string out;
    out.reserve(text.size());
    decode_into(text, no_char, [&](char32_t c) {
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    });
    return out;
}

Bytes to_utf8(BytesView text, NoCharAs no_char) {
    Bytes out;
    // Enough for pairs that take three UTF-8 bytes; escaped single bytes also take three each, so
    // the string may still grow.
    out.reserve(text.size() + text.size() / 2);
    decode_into(text, no_char, [&](char32_t c) { put_utf8(c, out); });
    return out;
}

Bytes from_utf32(std::u32string_view text, EscapesAs escapes) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (const char32_t c : text) put_char(c, escapes, out);
    return out;
}

Bytes from_utf16(std::u16string_view text, EscapesAs escapes) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            put_char(0x10000 + (static_cast<char32_t>(u - 0xD800) << 10) + (text[i + 1] - 0xDC00), escapes,
                     out);
            // Skips the low surrogate, on top of the loop's own step.
            ++i;
        } else {
            put_char(u, escapes, out);  // a lone surrogate has no form: '?'
        }
    }
    return out;
}

Bytes from_utf8(BytesView utf8, EscapesAs escapes) {
    Bytes out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = 0;
        const char32_t c = read_utf8(utf8, i, length);
        if (!length) {
            // Only one byte is skipped, so reading resumes at the next possible start: E2 82 at
            // the end gives two '?'.
            out += '?';
            ++i;
            continue;
        }
        put_char(c, escapes, out);
        i += length;
    }
    return out;
}

}  // namespace kelpo
