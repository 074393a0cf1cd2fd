#include "web/display_codec.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "text/gbk.h"

namespace kelpo::web {

namespace {

constexpr char16_t kEscape = 0xF700;

// Whether c is drawn as a character: no control, no private-use character (the user-defined
// pairs map there), no noncharacter, no separator, no U+FFFD, no surrogate.
bool shows(char32_t c) {
    const bool private_use = (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return c >= 0xA0 && c != 0xFFFD && c != 0x2028 && c != 0x2029 && !private_use &&
           !noncharacter && !(c >= 0xD800 && c <= 0xDFFF);
}

// The one character GB18030 gives bytes, or 0.
char32_t decode_one(iconv_t cd, const char* bytes, std::size_t n) {
    char32_t out[2] = {0, 0};
    char* ip = const_cast<char*>(bytes);
    char* op = reinterpret_cast<char*>(out);
    std::size_t il = n, ol = sizeof out;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) return 0;
    return ol == sizeof out - sizeof(char32_t) ? out[0] : 0;
}

// Pairs and BMP four-byte forms with the character each shows, and back. A character is
// kept only for the first bytes that give it, so every kept character reads back as its bytes.
class Tables {
public:
    static const Tables& get() {
        static const Tables tables;
        return tables;
    }
    char16_t pair_char(unsigned char lead, unsigned char trail) const {
        return m_pair[(lead - 0x81) * 256 + trail];
    }
    char16_t form_char(std::size_t index) const { return forms()[index]; }
    // The bytes of c (BMP), two or four, or none.
    std::uint32_t bytes_of(char16_t c) const {
        forms();
        const auto it = m_back.find(c);
        return it == m_back.end() ? 0 : it->second;
    }

private:
    Tables() : m_pair(126 * 256, 0) {
        const iconv_t cd = ::iconv_open("UTF-32LE", "GB18030");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;  // every high byte is then a box
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (!is_gbk_trail(static_cast<unsigned char>(trail))) continue;
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char32_t c = decode_one(cd, pair, 2);
                if (c > 0xFFFF || !shows(c) || m_back.count(static_cast<char16_t>(c))) continue;
                m_pair[(lead - 0x81) * 256 + trail] = static_cast<char16_t>(c);
                m_back.emplace(static_cast<char16_t>(c), lead << 8 | trail);
            }
        ::iconv_close(cd);
    }

    // The forms are looked up only once a text holds one or a character GBK lacks is typed.
    const std::vector<char16_t>& forms() const {
        std::call_once(m_forms_once, [this] {
            m_forms.assign(kBmpCharForms, 0);
            const iconv_t cd = ::iconv_open("UTF-32LE", "GB18030");
            if (cd == reinterpret_cast<iconv_t>(-1)) return;
            for (std::size_t k = 0; k < kBmpCharForms; ++k) {
                const char form[4] = {static_cast<char>(0x81 + k / 12600), static_cast<char>(0x30 + k / 1260 % 10),
                                      static_cast<char>(0x81 + k / 10 % 126), static_cast<char>(0x30 + k % 10)};
                const char32_t c = decode_one(cd, form, 4);
                if (c > 0xFFFF || !shows(c) || m_back.count(static_cast<char16_t>(c))) continue;
                m_forms[k] = static_cast<char16_t>(c);
                m_back.emplace(static_cast<char16_t>(c), four_bytes_at(form));
            }
            ::iconv_close(cd);
        });
        return m_forms;
    }

    std::vector<char16_t> m_pair;  // by (lead - 0x81) * 256 + trail; 0: no character
    mutable std::once_flag m_forms_once;
    mutable std::vector<char16_t> m_forms;
    mutable std::unordered_map<char16_t, std::uint32_t> m_back;
};

void append_form(std::size_t index, Bytes& out) {
    out += static_cast<char>(0x81 + index / 12600);
    out += static_cast<char>(0x30 + index / 1260 % 10);
    out += static_cast<char>(0x81 + index / 10 % 126);
    out += static_cast<char>(0x30 + index % 10);
}

void append_utf8(char32_t c, std::string& out) {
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

}  // namespace

std::u16string to_display(BytesView bytes) {
    const Tables& t = Tables::get();
    std::u16string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            out += u'\n';
            i += 2;
        } else if (b < 0x80) {
            out += (b < 0x20 && b != '\t') || b == 0x7F ? char16_t(kEscape + b) : char16_t(b);
            ++i;
        } else if (const std::size_t len = gb18030_char_length(bytes, i); len == 2) {
            const char16_t c = t.pair_char(b, byte_at(bytes, i + 1));
            if (c) {
                out += c;
            } else {
                out += char16_t(kEscape + b);
                out += char16_t(kEscape + byte_at(bytes, i + 1));
            }
            i += 2;
        } else if (len == 4) {
            const std::size_t index = four_byte_index(four_bytes_at(bytes.data() + i));
            const char16_t c = index < kBmpCharForms ? t.form_char(index) : 0;
            if (c) {
                out += c;
            } else if (index >= kFirstSupplementaryForm) {
                const char32_t u = 0x10000 + (index - kFirstSupplementaryForm);
                if (u < 0xF0000) {  // planes 15 and 16 are private use
                    out += char16_t(0xD800 + ((u - 0x10000) >> 10));
                    out += char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
                } else {
                    for (int k = 0; k < 4; ++k) out += char16_t(kEscape + byte_at(bytes, i + k));
                }
            } else {
                for (int k = 0; k < 4; ++k) out += char16_t(kEscape + byte_at(bytes, i + k));
            }
            i += 4;
        } else {
            out += char16_t(kEscape + b);
            ++i;
        }
    }
    return out;
}

Bytes from_display(std::u16string_view text) {
    const Tables& t = Tables::get();
    Bytes out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\n') {
            out += "\r\n";
        } else if (c < 0x80) {
            if (c) out += static_cast<char>(c);
        } else if (c >= kEscape && c <= kEscape + 0xFF) {
            if (c != kEscape) out += static_cast<char>(c - kEscape);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            append_form(kFirstSupplementaryForm + (u - 0x10000), out);
            ++i;
        } else if (const std::uint32_t b = t.bytes_of(c); b > 0xFFFF) {
            for (int k = 3; k >= 0; --k) out += static_cast<char>(b >> (8 * k) & 0xFF);
        } else if (b) {
            out += static_cast<char>(b >> 8);
            out += static_cast<char>(b & 0xFF);
        } else {
            out += '?';
        }
    }
    return out;
}

std::string message_text(BytesView gbk) {
    std::string out;
    for (const char16_t c : to_display(gbk)) {
        if (c == kEscape + '\r') continue;
        if (c == kEscape + '\n') {
            out += '\n';
            continue;
        }
        append_utf8(c, out);
    }
    return out;
}

}  // namespace kelpo::web
