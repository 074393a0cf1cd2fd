#include "editor/selection_mime.h"

#include "editor/display_codec.h"
#include "text/gbk.h"

namespace kelpo {

namespace {

constexpr char32_t kUnknown = 0xFFFD;

// Code points as UTF-8 into a byte array grown as it fills.
class Utf8Out {
public:
    explicit Utf8Out(std::size_t bytes) { grow(bytes + bytes / 2 + 16); }
    void put(char32_t c) {
        if (m_end - m_at < 16) grow(static_cast<std::size_t>(m_out.size()) * 2);
        if (c < 0x80) {
            *m_at++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *m_at++ = static_cast<char>(0xC0 | c >> 6);
            *m_at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *m_at++ = static_cast<char>(0xE0 | c >> 12);
            *m_at++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *m_at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *m_at++ = static_cast<char>(0xF0 | c >> 18);
            *m_at++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            *m_at++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *m_at++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    QByteArray take() {
        m_out.resize(m_at - m_out.data());
        return std::move(m_out);
    }

private:
    void grow(std::size_t size) {
        const qsizetype used = m_at ? m_at - m_out.data() : 0;
        m_out.resize(static_cast<qsizetype>(size));
        m_at = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
    QByteArray m_out;
    char* m_at = nullptr;
    char* m_end = nullptr;
};

// Code points as UTF-16: never more units than bytes read, so one allocation.
class Utf16Out {
public:
    explicit Utf16Out(std::size_t bytes) : m_out(static_cast<qsizetype>(bytes), Qt::Uninitialized), m_at(m_out.data()) {}
    void put(char32_t c) {
        if (c < 0x10000) {
            *m_at++ = QChar(static_cast<char16_t>(c));
        } else {
            *m_at++ = QChar(QChar::highSurrogate(c));
            *m_at++ = QChar(QChar::lowSurrogate(c));
        }
    }
    QString take() {
        m_out.resize(m_at - m_out.data());
        return std::move(m_out);
    }

private:
    QString m_out;
    QChar* m_at;
};

// Decodes slices that follow each other as one text. A character needs at most four bytes
// from its start to be known, so each slice is read up to its last four bytes and those wait
// for the next slice (or the end).
template <class Out>
class SliceDecoder {
public:
    explicit SliceDecoder(Out& out) : m_out(out), m_codec(DisplayCodec::instance()) {}

    void feed(BytesView s) {
        std::size_t i = 0;
        if (!m_carry.empty()) {
            const std::size_t had = m_carry.size();
            const std::size_t add = std::min(s.size(), kLook - had);
            m_carry.append(s.substr(0, add));
            std::size_t j = 0;
            while (j + 4 <= m_carry.size()) j = one(m_carry, j);
            const std::size_t left = m_carry.size() - j;
            if (left <= add) {
                i = add - left;  // the rest lies in s: read it from there
                m_carry.clear();
            } else {
                m_carry.erase(0, j);  // s was short: all of it waits
                return;
            }
        }
        while (i + 4 <= s.size()) i = one(s, i);
        m_carry.assign(s.substr(i));
    }
    // The last bytes, which end the text.
    void finish() {
        for (std::size_t j = 0; j < m_carry.size();) j = one(m_carry, j);
        m_carry.clear();
    }

private:
    static constexpr std::size_t kLook = 8;

    // The character at i of t, written out; the offset after it.
    std::size_t one(BytesView t, std::size_t i) {
        const unsigned char b = byte_at(t, i);
        if (b < 0x80) {
            if (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
                m_out.put('\n');
                return i + 2;
            }
            m_out.put(b == '\r' || b == '\n' ? kUnknown : b);
            return i + 1;
        }
        const std::size_t len = gb18030_char_length(t, i);
        if (len == 2) {
            const char16_t c = m_codec.pair_char(b, byte_at(t, i + 1));
            m_out.put(c ? c : kUnknown);
            if (!c) m_out.put(kUnknown);
        } else if (len == 4) {
            char16_t units[2];
            const int n = m_codec.form_char(t.substr(i, 4), units);
            if (n == 1) m_out.put(units[0]);
            else if (n == 2) m_out.put(QChar::surrogateToUcs4(units[0], units[1]));
            else for (int k = 0; k < 4; ++k) m_out.put(kUnknown);
        } else {
            m_out.put(kUnknown);
        }
        return i + len;
    }

    Out& m_out;
    const DisplayCodec& m_codec;
    Bytes m_carry;  // fewer than kLook bytes whose characters are not written yet
};

template <class Out>
auto text_of(const TextSnapshot& bytes) {
    Out out(bytes.size());
    SliceDecoder<Out> decoder(out);
    bytes.for_each_slice([&decoder](BytesView s) { decoder.feed(s); });
    decoder.finish();
    return out.take();
}

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

QByteArray utf8_text_of(const TextSnapshot& bytes) { return text_of<Utf8Out>(bytes); }
QString unicode_text_of(const TextSnapshot& bytes) { return text_of<Utf16Out>(bytes); }

QStringList SelectionMime::formats() const { return {kPlainText, kGbkBytesMime}; }

bool SelectionMime::hasFormat(const QString& mime) const {
    return mime == kPlainText || mime == kGbkBytesMime;
}

QVariant SelectionMime::retrieveData(const QString& mime, QMetaType type) const {
    if (mime == kGbkBytesMime) {
        QByteArray out(static_cast<qsizetype>(m_bytes.size()), Qt::Uninitialized);
        char* at = out.data();
        m_bytes.for_each_slice([&at](BytesView s) {
            std::copy(s.begin(), s.end(), at);
            at += s.size();
        });
        return out;
    }
    if (mime != kPlainText) return {};
    if (type.id() == QMetaType::QString) return unicode_text_of(m_bytes);
    return utf8_text_of(m_bytes);
}

}  // namespace kelpo
