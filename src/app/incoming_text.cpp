/*
 * Works one UTF-16 unit at a time, which keeps surrogate pairs whole, since neither half lies in a
 * range tested here.
 */
#include "app/incoming_text.h"

#include "app/gbk_codec.h"

namespace kelpo {

QString incoming_text(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == 0) continue;
        if (c == u'\r') {
            // Skips the LF of a CR LF, so "\r\n" gives one break while "\r\r" gives two.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u'\n';
        } else if (c == 0x2028 || c == 0x2029) {
            out += u'\n';
        } else if (GbkCodec::is_escape(c)) {
            out += u'?';
        } else {
            out += QChar(c);
        }
    }
    return out;
}

bool has_foreign_characters(QStringView text) {
    for (const QChar ch : text)
        if (ch.unicode() == 0 || GbkCodec::is_escape(ch.unicode())) return true;
    return false;
}

}  // namespace kelpo
