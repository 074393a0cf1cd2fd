#include "editor/selection_mime.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "text/gbk/gb18030.h"
#include "text/gbk/gbk.h"

namespace kelpo {

namespace {

constexpr char32_t kUnknown = 0xFFFD;
constexpr std::size_t kMaxThreads = 8;
constexpr std::size_t npos = static_cast<std::size_t>(-1);

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Counts the UTF-8 bytes a text makes, so that parts converted on threads know where theirs go.
class Utf8Count {
public:
    void put(char32_t c) { m_length += utf8_length(c); }
    void ascii(unsigned char) { ++m_length; }
    // A lead and a trail byte: false when the pair has no character.
    bool pair(unsigned char lead, unsigned char trail) {
        const char32_t c = codepoint_of(lead, trail);
        if (c) m_length += utf8_length(c);
        return c != 0;
    }
    std::size_t length() const { return m_length; }

private:
    std::size_t m_length = 0;
};

// Code points as UTF-8 from at on, exactly the bytes Utf8Count counted (no byte past them, as
// the next part may be written beside them at the same time).
class Utf8Write {
public:
    explicit Utf8Write(char* at) : m_at(at) {}
    void put(char32_t c) {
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
    void ascii(unsigned char b) { *m_at++ = static_cast<char>(b); }
    // A lead and a trail byte: false when the pair has no character.
    bool pair(unsigned char lead, unsigned char trail) {
        const char32_t c = codepoint_of(lead, trail);
        if (c) put(c);
        return c != 0;
    }

private:
    char* m_at;
};

// Code points as UTF-16: never more units than bytes read, so one allocation.
class Utf16Out {
public:
    explicit Utf16Out(std::size_t bytes)
        : m_out(static_cast<qsizetype>(bytes), Qt::Uninitialized), m_at(m_out.data()) {}
    void put(char32_t c) {
        if (c < 0x10000) {
            *m_at++ = QChar(static_cast<char16_t>(c));
        } else {
            *m_at++ = QChar(QChar::highSurrogate(c));
            *m_at++ = QChar(QChar::lowSurrogate(c));
        }
    }
    void ascii(unsigned char b) { *m_at++ = QChar(b); }
    bool pair(unsigned char lead, unsigned char trail) {
        const char32_t c = codepoint_of(lead, trail);
        if (c) put(c);
        return c != 0;
    }
    QString take() {
        m_out.resize(m_at - m_out.data());
        m_out.squeeze();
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
    explicit SliceDecoder(Out& out) : m_out(out) {}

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
        // Most bytes are ASCII or a pair with a character: those without a call.
        while (i + 4 <= s.size()) {
            const unsigned char b = byte_at(s, i);
            if (b < 0x80 && b != '\r' && b != '\n') {
                m_out.ascii(b);
                ++i;
            } else if (is_gbk_lead(b) && is_gbk_trail(byte_at(s, i + 1)) &&
                       m_out.pair(b, byte_at(s, i + 1))) {
                i += 2;
            } else {
                i = one(s, i);
            }
        }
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
            if (b != '\r' && b != '\n') {
                m_out.ascii(b);
                return i + 1;
            }
            if (b == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
                m_out.ascii('\n');
                return i + 2;
            }
            m_out.put(kUnknown);
            return i + 1;
        }
        // A pair or four-byte form as its character; each byte of one without as U+FFFD.
        const TextUnit u = unit_at(t, i);
        if (u.character) m_out.put(u.c);
        else
            for (std::size_t k = 0; k < u.length; ++k) m_out.put(kUnknown);
        return i + u.length;
    }

    Out& m_out;
    Bytes m_carry;  // fewer than kLook bytes whose characters are not written yet
};

template <class Out>
void decode(const std::vector<BytesView>& slices, Out& out) {
    SliceDecoder<Out> decoder(out);
    for (const BytesView s : slices) decoder.feed(s);
    decoder.finish();
}

// The text's slices in parts of about part_bytes each, at most kMaxThreads, every part after
// the first starting just after a CR LF, where a character starts whatever came before.
std::vector<std::vector<BytesView>> row_parts(const TextSnapshot& bytes, std::size_t part_bytes) {
    const std::size_t wanted = std::clamp<std::size_t>(
        bytes.size() / std::max<std::size_t>(part_bytes, 1), 1,
        std::min<std::size_t>(kMaxThreads, std::max(1u, std::thread::hardware_concurrency())));
    const std::size_t step = bytes.size() / wanted;
    std::vector<std::vector<BytesView>> parts(1);
    std::size_t at = 0, next_cut = step;
    bool cr_before = false;  // the last byte of the slice before is a CR
    bytes.for_each_slice([&](BytesView s) {
        std::size_t from = 0;
        while (parts.size() < wanted && at + s.size() > next_cut) {
            std::size_t i = std::max(from, next_cut > at ? next_cut - at : 0);
            std::size_t lf = npos;
            while (i < s.size()) {
                const void* hit = std::memchr(s.data() + i, '\n', s.size() - i);
                if (!hit) break;
                const auto k = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
                if (k > 0 ? s[k - 1] == '\r' : cr_before) {
                    lf = k;
                    break;
                }
                i = k + 1;
            }
            if (lf == npos) break;  // the cut moves on to the next slice
            parts.back().push_back(s.substr(from, lf + 1 - from));
            parts.emplace_back();
            from = lf + 1;
            next_cut = at + from + step;
        }
        if (from < s.size()) parts.back().push_back(s.substr(from));
        cr_before = !s.empty() && s.back() == '\r';
        at += s.size();
    });
    return parts;
}

const QString kPlainText = QStringLiteral("text/plain");

}  // namespace

QByteArray utf8_text_of(const TextSnapshot& bytes, std::size_t part_bytes) {
    const auto parts = row_parts(bytes, part_bytes);
    // Each part counted, then written into its place, on a thread of its own.
    std::vector<std::size_t> lengths(parts.size());
    const auto on_threads = [&parts](const auto& work) {
        std::vector<std::thread> threads;
        for (std::size_t k = 1; k < parts.size(); ++k) threads.emplace_back(work, k);
        work(0);
        for (std::thread& t : threads) t.join();
    };
    on_threads([&](std::size_t k) {
        Utf8Count count;
        decode(parts[k], count);
        lengths[k] = count.length();
    });
    std::size_t total = 0;
    for (const std::size_t n : lengths) total += n;
    QByteArray out(static_cast<qsizetype>(total), Qt::Uninitialized);
    on_threads([&](std::size_t k) {
        std::size_t start = 0;
        for (std::size_t j = 0; j < k; ++j) start += lengths[j];
        Utf8Write write(out.data() + start);
        decode(parts[k], write);
    });
    return out;
}

QString unicode_text_of(const TextSnapshot& bytes) {
    std::vector<BytesView> slices;
    bytes.for_each_slice([&slices](BytesView s) { slices.push_back(s); });
    Utf16Out out(bytes.size());
    decode(slices, out);
    return out.take();
}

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
