// The X primary selection on a real X server (the offscreen platform has none): selecting
// offers the bytes, a middle click pastes the selection where it lands.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "view_fixture.h"

using kelpo::Bytes;

namespace {

QByteArray hex(const Bytes& b) { return QByteArray(b.data(), static_cast<qsizetype>(b.size())).toHex(' '); }

// What another program reads with xclip -o ARGS, while this one keeps serving its events.
QByteArray read_with_xclip(const QStringList& args) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-o")} + args);
    QElapsedTimer waited;
    waited.start();
    while (xclip.state() != QProcess::NotRunning && waited.elapsed() < 20000) QTest::qWait(5);
    return xclip.readAllStandardOutput();
}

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
        QTRY_COMPARE(QApplication::clipboard()->text(QClipboard::Selection),
                     QString::fromUtf8("b\xEF\xBF\xBD中"));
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
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD0\xCE\xC4"
                                           "b"));
        QApplication::clipboard()->clear(QClipboard::Selection);
        QTest::mouseClick(view().viewport(), Qt::MiddleButton, {}, centre_of(0));
        QCOMPARE(hex(editor().text()), hex("a\xD6\xD0\xCE\xC4"
                                           "b"));
    }

    // Another program reads what Kelpo owns: the primary selection after Select All and the
    // clipboard after Copy, as UTF-8 text with LF line ends or as the exact bytes, both as they
    // were when offered, whatever was edited since; a large selection too, which goes over in
    // parts.
    void other_programs_read_the_selection_and_the_clipboard() {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) QSKIP("needs xclip");
        const QStringList primary{QStringLiteral("-selection"), QStringLiteral("primary")};
        const QStringList clipboard{QStringLiteral("-selection"), QStringLiteral("clipboard")};
        const QStringList bytes{QStringLiteral("-t"), kelpo::SourceMemoView::kBytesMime};
        editor().load_text("a\r\n\xD6\xD0\x80z");
        editor().select_all();
        editor().set_selection(kelpo::ByteRange::at(3, 2));
        editor().copy_to_clipboard();
        editor().replace_range(kelpo::ByteRange::at(0, 5), "gone");
        QCOMPARE(read_with_xclip(primary), QByteArray("a\n\xE4\xB8\xAD\xEF\xBF\xBDz"));
        QCOMPARE(read_with_xclip(primary + bytes).toHex(' '), hex("a\r\n\xD6\xD0\x80z"));
        QCOMPARE(read_with_xclip(clipboard), QByteArray("\xE4\xB8\xAD"));
        QCOMPARE(read_with_xclip(clipboard + bytes).toHex(' '), hex("\xD6\xD0"));

        Bytes big;
        QByteArray utf8;
        for (int i = 0; i < 300000; ++i) {
            big += "\xD6\xD0\xCE\xC4" + std::to_string(i) + "\r\n";
            utf8 += "\xE4\xB8\xAD\xE6\x96\x87" + QByteArray::number(i) + "\n";
        }
        editor().load_text(big);
        editor().select_all();
        editor().replace_range(kelpo::ByteRange::at(0, 0), "x");
        const QByteArray read = read_with_xclip(primary);
        QCOMPARE(read.size(), utf8.size());
        QVERIFY(read == utf8);
    }
};

QTEST_MAIN(XSelectionTest)
#include "x_selection_test.moc"
