// The X primary selection on a real X server (the offscreen platform has none): selecting
// offers the bytes, a middle click pastes the selection where it lands.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "view_fixture.h"

using kelpo::Bytes;

namespace {

QByteArray hex(const Bytes& b) { return QByteArray(b.data(), static_cast<qsizetype>(b.size())).toHex(' '); }

}  // namespace

class XSelectionTest : public QObject, protected ViewFixture {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(QApplication::clipboard()->supportsSelection());
        QVERIFY(open_view(400, 300, false));
    }
    void cleanup() { close_view(); }

    // A drag selects and offers the bytes, 0x80 included, as the selection; a middle click
    // puts them in at the click, byte for byte, and moves nothing else.
    void middle_click_pastes_the_selection_inside_kelpo() {
        editor().load_text("ab\x80\xD6\xD0 xyz");
        QTest::mousePress(view().viewport(), Qt::LeftButton, {}, centre_of(1));
        QTest::mouseMove(view().viewport(), centre_of(5));
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, centre_of(5));
        QCOMPARE(hex(editor().selected_text()), hex("b\x80\xD6\xD0"));
        QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection), QString::fromUtf8("b\xEF\xBF\xBD中"));
        QTest::mouseClick(view().viewport(), Qt::MiddleButton, {}, centre_of(7));
        QCOMPARE(hex(editor().text()), hex("ab\x80\xD6\xD0 xb\x80\xD6\xD0yz"));
        QCOMPARE(editor().caret(), std::size_t{11});
    }

    // Text another program selected comes in converted to GBK; an empty selection adds nothing.
    void middle_click_pastes_text_from_elsewhere() {
        editor().load_text("ab");
        auto* data = new QMimeData;
        data->setText(QStringLiteral("中文"));
        QApplication::clipboard()->setMimeData(data, QClipboard::Selection);
        QTest::mouseClick(view().viewport(), Qt::MiddleButton, {}, centre_of(1));
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD0\xCE\xC4" "b"));
        QApplication::clipboard()->clear(QClipboard::Selection);
        QTest::mouseClick(view().viewport(), Qt::MiddleButton, {}, centre_of(0));
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD0\xCE\xC4" "b"));
    }
};

QTEST_MAIN(XSelectionTest)
#include "x_selection_test.moc"
