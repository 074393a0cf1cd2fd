// What a copy offers: the text and the exact bytes of the selection as it was at the copy,
// made only when asked, from the document's pieces, a character split between pieces
// included.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <random>

#include "../document/random_bytes.h"
#include "editor/display_codec.h"
#include "editor/selection_mime.h"
#include "view_fixture.h"

using kelpo::Bytes;
using kelpo::BytesView;
using kelpo::Document;

namespace {

QByteArray hex(BytesView b) { return QByteArray(b.data(), static_cast<qsizetype>(b.size())).toHex(' '); }

// The text the clipboard held before it was made lazily: the whole text converted, then CR LF
// made LF.
QString reference_text(BytesView bytes) {
    QString text = kelpo::DisplayCodec::instance().to_unicode(bytes);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A document whose pieces break text after each of cuts: the parts are inserted from the last
// to the first at the start, so no two of them join.
void load_in_pieces(Document& d, BytesView text, std::vector<std::size_t> cuts) {
    cuts.push_back(text.size());
    std::sort(cuts.begin(), cuts.end());
    d.load(Bytes());
    std::size_t end = text.size();
    for (auto it = cuts.rbegin() + 1; it != cuts.rend(); ++it) {
        if (*it < end) d.replace({0, 0}, text.substr(*it, end - *it));
        end = *it;
    }
    if (end > 0) d.replace({0, 0}, text.substr(0, end));
}

}  // namespace

class SelectionMimeTest : public QObject, protected ViewFixture {
    Q_OBJECT

private slots:
    void init() { QVERIFY(open_view(400, 300)); }
    void cleanup() { close_view(); }

    // A character or a CR LF cut between two pieces at each place in it reads as one.
    void characters_across_pieces_data() {
        QTest::addColumn<Bytes>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair") << Bytes("a\xD6\xD0"
                                       "b")
                              << QStringLiteral("a中b");
        QTest::newRow("CR LF") << Bytes("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("lone CR, lone LF") << Bytes("\r\n\n\r") << QStringLiteral("\n\uFFFD\uFFFD");
        QTest::newRow("BMP form") << Bytes("x\x81\x30\x84\x36y") << QString::fromUcs4(U"x\u00A5y");
        QTest::newRow("past the BMP") << Bytes("\x94\x39\xFC\x36") << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("a form that is none")
            << Bytes("\xFE\x39\xFE\x39!") << QString::fromUcs4(U"\uFFFD9\uFFFD9!");
        // Drawn as boxes (private use), yet copied as itself.
        QTest::newRow("boxed pair") << Bytes("\xA2\xA0z") << QStringLiteral("\uE585z");
        // GB18030's pairs past the BMP and those Qt's GBK lacks.
        QTest::newRow("pair past the BMP") << Bytes("\xFE\x51!") << QString::fromUcs4(U"\U00020087!");
        QTest::newRow("euro, vertical comma") << Bytes("\xA2\xE3\xA6\xD9") << QStringLiteral("€︐");
        QTest::newRow("a lead at the end") << Bytes("ab\xD6") << QStringLiteral("ab\uFFFD");
    }
    void characters_across_pieces() {
        QFETCH(Bytes, text);
        QFETCH(QString, expected);
        QCOMPARE(reference_text(text), expected);
        for (std::size_t a = 0; a <= text.size(); ++a) {
            for (std::size_t b = a; b <= text.size(); ++b) {
                Document d;
                load_in_pieces(d, text, {a, b});
                const kelpo::TextSnapshot snap = d.snapshot({0, d.size()});
                QCOMPARE(kelpo::unicode_text_of(snap), expected);
                QCOMPARE(QString::fromUtf8(kelpo::utf8_text_of(snap)), expected);
                QCOMPARE(QString::fromUtf8(kelpo::utf8_text_of(snap, 1)), expected);
            }
        }
    }

    // Random texts cut into random pieces, tiny ones among them, read as the whole text read
    // at once, also when converted in parts.
    void random_texts_in_random_pieces() {
        for (unsigned seed = 1; seed <= 200; ++seed) {
            kelpo::testing::RandomBytes rnd(seed, 12);
            const Bytes text = rnd.bytes(seed % 10 == 0 ? 3000 : 60);
            std::vector<std::size_t> cuts;
            for (std::size_t k = rnd.below(text.size() / 2 + 2); k > 0; --k)
                cuts.push_back(rnd.below(text.size() + 1));
            Document d;
            load_in_pieces(d, text, cuts);
            QCOMPARE(hex(d.text()), hex(text));
            const kelpo::TextSnapshot snap = d.snapshot({0, d.size()});
            const QString expected = reference_text(text);
            QVERIFY2(kelpo::unicode_text_of(snap) == expected, qPrintable(QString::number(seed)));
            QVERIFY2(kelpo::utf8_text_of(snap) == expected.toUtf8(), qPrintable(QString::number(seed)));
            // In parts on threads, cut after CR LF pairs wherever they lie among the pieces.
            QVERIFY2(kelpo::utf8_text_of(snap, 1 + seed % 40) == expected.toUtf8(),
                     qPrintable(QString::number(seed)));
        }
    }

    // After a copy the document changes in every way; the clipboard still holds the selection
    // as it was, as text for other programs, as the exact bytes, and in a paste inside Kelpo.
    void the_copy_is_the_selection_at_copy_time() {
        const Bytes text = "one\r\n\xD6\xD0\x80\r\ntwo";
        const Bytes copied = "e\r\n\xD6\xD0\x80";
        editor().load_text(text);
        editor().set_selection(kelpo::ByteRange::at(2, copied.size()));
        editor().copy_to_clipboard();
        // Inside the copied range, typing that grows the append buffer, a large paste adopted
        // as a buffer of its own, undo, and a load that drops every buffer.
        editor().replace_range(kelpo::ByteRange::at(3, 3), "XYZ");
        editor().set_caret(4);
        for (int i = 0; i < 2000; ++i) view().type_bytes("\xCE\xC4");
        editor().select_all();
        editor().replace_selection(Bytes(100000, 'q'));
        editor().undo();
        editor().load_text("else");
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasText());
        QCOMPARE(data->formats(),
                 (QStringList{QStringLiteral("text/plain"), kelpo::SourceMemoView::kBytesMime}));
        QCOMPARE(data->text(), QStringLiteral("e\n中\uFFFD"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("e\n中\uFFFD"));  // read as UTF-8 bytes
        QCOMPARE(data->data(kelpo::SourceMemoView::kBytesMime).toHex(' '), hex(copied));
        QVERIFY(data->data(QStringLiteral("text/html")).isEmpty());
        editor().set_caret(0);
        editor().paste_from_clipboard();
        QCOMPARE(hex(editor().text()), hex(copied + "else"));
        // Cut takes the bytes before they go.
        editor().set_selection(kelpo::ByteRange::at(0, 3));
        editor().cut_to_clipboard();
        QCOMPARE(hex(editor().text()), hex("\xD6\xD0\x80"
                                           "else"));
        QCOMPARE(QApplication::clipboard()->mimeData()->data(kelpo::SourceMemoView::kBytesMime).toHex(' '),
                 hex("e\r\n"));
    }
};

QTEST_MAIN(SelectionMimeTest)
#include "selection_mime_test.moc"
