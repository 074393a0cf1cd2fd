// Every two-byte pair and every four-byte form, and every character: what the view draws,
// what a copy gives other programs, what a UTF-8 save writes and what a UTF-8 load reads
// all say the same character.

#include <QTest>
#include <vector>

#include "editor/advance_table.h"
#include "editor/display_codec.h"
#include "text/encodings/encoding.h"
#include "text/gbk/gb18030.h"
#include "text/gbk/gbk.h"

using kelpo::Bytes;
using kelpo::BytesView;

namespace {

// QString::fromUcs4 would drop a U+FEFF as a byte-order mark.
QString text_of(char32_t c) {
    if (c < 0x10000) return QString(QChar(static_cast<char16_t>(c)));
    const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

Bytes utf8_of(char32_t c) { return text_of(c).toStdString(); }

Bytes form_bytes(std::size_t index) {
    return {char(0x81 + index / 12600), char(0x30 + index / 1260 % 10), char(0x81 + index / 10 % 126),
            char(0x30 + index % 10)};
}

// What the four users make of one unit ch; the first disagreement as a message, or empty.
QString disagreement(const Bytes& ch) {
    const auto where = [&](const char* what) {
        return QStringLiteral("%1 at %2").arg(QLatin1String(what), QByteArray::fromStdString(ch).toHex(' '));
    };
    char16_t units[2];
    const int drawn = kelpo::DisplayCodec::glyph_units(ch, units);
    if ((drawn == 0) != kelpo::AdvanceTable::is_boxed(ch)) return where("widths and drawing differ");
    const QString copied = kelpo::DisplayCodec::to_unicode(ch);
    Bytes saved;
    bool refused = false;
    // A leading 'a' keeps a first U+FEFF from being taken for a byte-order mark.
    try {
        saved = kelpo::encode_text("a" + ch, kelpo::TextEncoding::utf8).substr(1);
    } catch (const kelpo::EncodingError&) {
        refused = true;
    }
    const kelpo::TextUnit u = kelpo::unit_at(ch, 0);
    if (u.character) {
        const QString c = text_of(u.c);
        if (drawn && QString(reinterpret_cast<const QChar*>(units), drawn) != c)
            return where("drawn as another character");
        if (!drawn && kelpo::shows_glyph(u.c)) return where("a character with a glyph is boxed");
        if (copied != c) return where("copied as another character");
        // The editor's own byte escapes cannot be written as themselves beside others.
        if (u.c >= 0xF780 && u.c <= 0xF7FF) return refused ? QString() : where("an escape character saved");
        if (refused || saved != utf8_of(u.c)) return where("saved as another character");
    } else {
        if (drawn) return where("no character, drawn as one");
        if (copied != QString(static_cast<qsizetype>(ch.size()), QChar(0xFFFD)))
            return where("no character, copied");
        Bytes escaped;
        for (const char b : ch)
            escaped += static_cast<unsigned char>(b) < 0x80 ? Bytes(1, b)
                                                            : utf8_of(0xF700 + static_cast<unsigned char>(b));
        if (refused || saved != escaped) return where("no character, saved as another text");
    }
    const kelpo::DecodedText loaded = kelpo::decode_text("a" + saved, kelpo::EncodingChoice::utf8, "t");
    if (loaded.text != "a" + ch) return where("loaded as other bytes");
    return {};
}

}  // namespace

class AgreementTest : public QObject {
    Q_OBJECT

    static void expect_agreement(const Bytes& ch, int& failures, QStringList& first) {
        const QString d = disagreement(ch);
        if (d.isEmpty()) return;
        if (++failures <= 10) first << d;
    }

    // The units of a batch, a space apart, copied, saved and loaded as one text: each must
    // give what it gives alone (its character, or U+FFFD and the escapes of its bytes). Any
    // difference is looked for unit by unit.
    static void expect_agreement(const std::vector<Bytes>& batch, int& failures, QStringList& first) {
        Bytes text = "a", saved = "a";
        QString copied = QStringLiteral("a");
        bool alone = false;
        for (const Bytes& ch : batch) {
            char16_t units[2] = {};
            const kelpo::TextUnit u = kelpo::unit_at(ch, 0);
            const int drawn = kelpo::DisplayCodec::glyph_units(ch, units);
            alone = alone || (drawn == 0) != kelpo::AdvanceTable::is_boxed(ch) ||
                    (drawn != 0) != (u.character && kelpo::shows_glyph(u.c)) ||
                    (u.c >= 0xF780 && u.c <= 0xF7FF);
            if (u.character) {
                copied += text_of(u.c);
                saved += utf8_of(u.c);
            } else {
                copied += QString(static_cast<qsizetype>(ch.size()), QChar(0xFFFD));
                for (const char b : ch)
                    saved += static_cast<unsigned char>(b) < 0x80
                                 ? Bytes(1, b)
                                 : utf8_of(0xF700 + static_cast<unsigned char>(b));
            }
            text += ch + " ";
            saved += " ";
            copied += u' ';
        }
        if (!alone) {
            try {
                alone = kelpo::DisplayCodec::to_unicode(text) != copied ||
                        kelpo::encode_text(text, kelpo::TextEncoding::utf8) != saved ||
                        kelpo::decode_text(saved, kelpo::EncodingChoice::utf8, "t").text != text;
            } catch (const kelpo::EncodingError&) {
                alone = true;
            }
        }
        if (alone)
            for (const Bytes& ch : batch) expect_agreement(ch, failures, first);
    }

private slots:
    void every_pair() {
        int failures = 0, characters = 0;
        QStringList first;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                const Bytes ch{char(lead), char(trail)};
                characters += kelpo::unit_at(ch, 0).character;
                expect_agreement(ch, failures, first);
            }
        QVERIFY2(failures == 0, qPrintable(first.join(u'\n')));
        QCOMPARE(characters, 23940);
    }

    void every_bmp_form() {
        int failures = 0;
        QStringList first;
        for (std::size_t k = 0; k < kelpo::kBmpCharForms; ++k)
            expect_agreement(form_bytes(k), failures, first);
        QVERIFY2(failures == 0, qPrintable(first.join(u'\n')));
    }

    void every_supplementary_form() {
        int failures = 0;
        QStringList first;
        std::vector<Bytes> batch;
        for (std::size_t k = 0; k < 0x100000; ++k) {
            batch.push_back(form_bytes(kelpo::kFirstSupplementaryForm + k));
            if (batch.size() == 256 || k + 1 == 0x100000) {
                expect_agreement(batch, failures, first);
                batch.clear();
            }
        }
        QVERIFY2(failures == 0, qPrintable(first.join(u'\n')));
    }

    // From the other side: every character read from UTF-8 is the unit that shows and copies
    // as it (U+F780-U+F7FF read as the bytes they stand for, where those are no character).
    void every_character_read_from_utf8() {
        int failures = 0;
        QStringList first;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xF780 && c <= 0xF7FF)) continue;
            const Bytes utf8 = utf8_of(c);
            Bytes loaded;
            try {
                loaded = kelpo::decode_text("a" + utf8, kelpo::EncodingChoice::utf8, "t").text.substr(1);
            } catch (const kelpo::EncodingError&) {
                // Only the few private-use characters GB18030 gave no form.
                if (!(c >= 0xE000 && c <= 0xF8FF) && ++failures <= 10)
                    first << QString::number(c, 16) + " refused";
                continue;
            }
            if (kelpo::DisplayCodec::to_unicode(loaded) != text_of(c) && ++failures <= 10)
                first << QString::number(c, 16) + " read as another character";
        }
        QVERIFY2(failures == 0, qPrintable(first.join(u'\n')));
    }

    // The characters Qt's GBK converter lacked and the vertical forms: drawn, copied and
    // saved as themselves.
    void the_characters_once_boxed() {
        const char32_t cases[] = {U'€',  U'ḿ',  U'ǹ',  0xFE10, 0xFE12, 0xFE19,
                                  U'〾', U'⿰', U'䶮', 0x9FB4, 0x9FBB};
        for (const char32_t c : cases) {
            Bytes form;
            kelpo::form_of(c).append_to(form);
            QCOMPARE(form.size(), std::size_t{2});
            char16_t units[2] = {};
            QCOMPARE(kelpo::DisplayCodec::glyph_units(form, units), 1);
            QCOMPARE(char32_t{units[0]}, c);
            QVERIFY(disagreement(form).isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(AgreementTest)
#include "agreement_test.moc"
