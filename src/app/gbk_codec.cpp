#include "app/gbk_codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "editor/display_codec.h"
#include "text/gbk.h"

namespace kelpo {

namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool is_break(char16_t c) { return c == u'\n' || c == kLineSeparator || c == kParagraphSeparator; }

// Qt's text widgets (the dialogs' edits, message boxes) treat these characters as frames and
// embedded objects, so they would not come back out as they went in: their bytes are shown as
// escapes instead.
bool qt_reserved(char32_t c) { return QChar::isNonCharacter(c) || c == QChar::ObjectReplacementCharacter; }

void put_word(char*& w, std::uint32_t form) {
    for (int shift = 24; shift >= 0; shift -= 8) *w++ = static_cast<char>(form >> shift & 0xFF);
}

// The code point of a surrogate pair starting at i, 0 when there is none.
char32_t surrogate_pair_at(QStringView text, qsizetype i) {
    if (i + 1 >= text.size() || !text[i].isHighSurrogate() || !text[i + 1].isLowSurrogate()) return 0;
    return QChar::surrogateToUcs4(text[i], text[i + 1]);
}

bool is_four_byte_form(QByteArrayView bytes) {
    return bytes.size() == 4 && is_gb18030_four_byte(BytesView(bytes.data(), 4), 0);
}

}  // namespace

const GbkCodec& GbkCodec::instance() {
    static const GbkCodec codec;
    return codec;
}

// Only pairs that the platform's converter maps to one character and back to the same two
// bytes are taken; all the rest are shown as escapes.
GbkCodec::GbkCodec() {
    // Without a GBK converter every high byte becomes an escape.
    for_each_round_trip_pair([this](std::uint16_t code, char16_t c) {
        if (is_escape(c) || is_break(c)) return;
        m_pair_to_char[code] = c;
        m_char_to_pair[c] = code;
    });
    fill_bmp_four_byte_forms();
}

// The BMP characters GBK lacks go through the converter in one string; each gives one form,
// whose length its first two bytes tell, so the forms can be taken apart again. Only forms
// that the decoder turns back into their character are kept.
void GbkCodec::fill_bmp_four_byte_forms() {
    m_gb18030_encoder = QStringEncoder("GB18030", QStringConverter::Flag::Stateless);
    m_gb18030_decoder = QStringDecoder("GB18030", QStringConverter::Flag::Stateless);
    if (!m_gb18030_encoder.isValid() || !m_gb18030_decoder.isValid()) return;
    QString all;
    std::vector<char16_t> chars;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        const auto u = static_cast<char16_t>(c);
        if (QChar::isSurrogate(u) || is_escape(u) || is_break(u) || qt_reserved(c) || m_char_to_pair[u])
            continue;
        all += QChar(u);
        chars.push_back(u);
    }
    const QByteArray forms = m_gb18030_encoder(all);
    std::vector<std::pair<char16_t, std::uint32_t>> found;
    qsizetype p = 0;
    for (const char16_t c : chars) {
        if (p >= forms.size()) return;
        const auto b = static_cast<unsigned char>(forms[p]);
        const qsizetype len = b < 0x80 ? 1 : p + 1 < forms.size() && is_gb18030_digit(forms[p + 1]) ? 4 : 2;
        if (p + len > forms.size()) return;
        if (len == 4 && b <= kLastBmpFourByteLead && is_four_byte_form(QByteArrayView(forms.constData() + p, 4)))
            found.emplace_back(c, four_bytes_at(forms.data() + p));
        p += len;
    }
    if (p != forms.size()) return;  // not one form per character: none is trusted
    QByteArray joined;
    QString expected;
    for (const auto& [c, form] : found) {
        for (int shift = 24; shift >= 0; shift -= 8) joined += static_cast<char>(form >> shift & 0xFF);
        expected += QChar(c);
    }
    const bool all_back = m_gb18030_decoder(joined) == expected;
    m_four_to_char.assign(kBmpFourByteForms, 0);
    m_char_to_four.assign(65536, 0);
    for (std::size_t k = 0; k < found.size(); ++k) {
        const auto [c, form] = found[k];
        if (!all_back && m_gb18030_decoder(joined.mid(static_cast<qsizetype>(k) * 4, 4)) != QString(QChar(c)))
            continue;
        char16_t& slot = m_four_to_char[bmp_four_byte_index(form)];
        if (slot) continue;
        slot = c;
        m_char_to_four[c] = form;
    }
}

std::uint32_t GbkCodec::supplementary_form(char32_t c) const {
    std::lock_guard lock(m_supplementary_lock);
    if (const auto it = m_supplementary.find(c); it != m_supplementary.end()) return it->second;
    std::uint32_t form = 0;
    if (m_gb18030_encoder.isValid() && !qt_reserved(c)) {
        const char32_t one[1] = {c};
        const QByteArray bytes = m_gb18030_encoder(QString::fromUcs4(one, 1));
        if (is_four_byte_form(bytes)) form = four_bytes_at(bytes.data());
    }
    m_supplementary.emplace(c, form);
    return form;
}

std::uint32_t GbkCodec::four_byte_char(BytesView bytes, std::size_t i, char16_t* out, int& units) const {
    if (!is_gb18030_four_byte(bytes, i)) return 0;
    const std::uint32_t form = four_bytes_at(bytes.data() + i);
    if (byte_at(bytes, i) <= kLastBmpFourByteLead) {
        if (m_four_to_char.empty()) return 0;
        const char16_t c = m_four_to_char[bmp_four_byte_index(form)];
        if (!c) return 0;
        *out = c;
        units = 1;
        return form;
    }
    QString s;
    {
        std::lock_guard lock(m_supplementary_lock);
        if (!m_gb18030_decoder.isValid()) return 0;
        s = m_gb18030_decoder(QByteArrayView(bytes.data() + i, 4));
    }
    if (s.size() != 2 || !s[0].isHighSurrogate() || !s[1].isLowSurrogate()) return 0;
    if (supplementary_form(QChar::surrogateToUcs4(s[0], s[1])) != form) return 0;
    out[0] = s[0].unicode();
    out[1] = s[1].unicode();
    units = 2;
    return form;
}

QString GbkCodec::decode(BytesView bytes) const {
    QString out;
    out.resize(static_cast<qsizetype>(bytes.size()));
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    char16_t* const start = w;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = byte_at(bytes, i);
        if (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
            *w++ = u'\n';
            i += 2;
        } else if (b == '\r' || b == '\n') {
            *w++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
        } else if (b < 0x80) {
            *w++ = b;
            ++i;
        } else if (gbk_char_length(bytes, i) == 2) {
            const unsigned char t = byte_at(bytes, i + 1);
            const char16_t c = m_pair_to_char[static_cast<std::size_t>(b << 8 | t)];
            if (c) {
                *w++ = c;
            } else {
                *w++ = static_cast<char16_t>(kEscapeBase + b);
                *w++ = static_cast<char16_t>(kEscapeBase + t);
            }
            i += 2;
        } else if (int units = 0; four_byte_char(bytes, i, w, units)) {
            w += units;
            i += 4;
        } else {
            *w++ = static_cast<char16_t>(kEscapeBase + b);
            ++i;
        }
    }
    out.resize(w - start);
    return out;
}

QString GbkCodec::decode_message(BytesView bytes) const {
    Bytes lines;
    lines.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            const char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < bytes.size() && bytes[i + 1] == other) ++i;
            lines += kCrLf;
        } else {
            lines += c;
        }
    }
    return decode(lines);
}

std::size_t GbkCodec::unit_length(QStringView text, qsizetype i) const {
    const char16_t c = text[i].unicode();
    if (is_break(c)) return 2;
    if (c < 0x80 || is_escape(c)) return 1;
    if (m_char_to_pair[c]) return 2;
    if (!m_char_to_four.empty() && m_char_to_four[c]) return 4;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
        return 0;
    if (const char32_t pair = surrogate_pair_at(text, i)) return supplementary_form(pair) ? 4 : 1;
    return 1;  // '?'
}

Bytes GbkCodec::encode(QStringView text) const {
    // Two bytes a unit at most, but four for a BMP character's four-byte form: room grows then.
    Bytes out(static_cast<std::size_t>(text.size()) * 2, '\0');
    char* w = out.data();
    const auto make_room = [&](qsizetype i) {
        const auto used = static_cast<std::size_t>(w - out.data());
        const std::size_t need = used + 4 + static_cast<std::size_t>(text.size() - i) * 2;
        if (need > out.size()) {
            out.resize(need + out.size() / 4);
            w = out.data() + used;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (is_break(c)) {
            *w++ = '\r';
            *w++ = '\n';
        } else if (c < 0x80) {
            *w++ = static_cast<char>(c);
        } else if (is_escape(c)) {
            *w++ = static_cast<char>(c - kEscapeBase);
        } else if (const std::uint16_t pair = m_char_to_pair[c]) {
            *w++ = static_cast<char>(pair >> 8);
            *w++ = static_cast<char>(pair & 0xFF);
        } else if (const std::uint32_t four = m_char_to_four.empty() ? 0 : m_char_to_four[c]) {
            make_room(i);
            put_word(w, four);
        } else if (const char32_t sp = surrogate_pair_at(text, i); sp && supplementary_form(sp)) {
            put_word(w, supplementary_form(sp));
        } else if (unit_length(text, i) != 0) {
            *w++ = '?';
        }
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

std::size_t GbkCodec::encoded_length(QStringView text) const {
    std::size_t n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) n += unit_length(text, i);
    return n;
}

qsizetype GbkCodec::position_of_offset(QStringView text, std::size_t offset) const {
    std::size_t at = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::size_t len = unit_length(text, i);
        if (offset < at + len) return i;
        at += len;
    }
    return text.size();
}

}  // namespace kelpo
