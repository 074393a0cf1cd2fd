// Scrambled text as a person keeps it: scrambled in the window, saved, opened again (with
// word wrap on or off) and unscrambled with the same password.

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <vector>

#include "app/status_panels.h"
#include "app/vela_pad.h"
#include "box_frame.h"
#include "editor/editor_adapter.h"
#include "password_answers.h"
#include "poetry_text.h"
#include "random_gbk_row.h"
#include "temp_folder.h"
#include "scramble/line_scramble.h"
#include "text/bytes/line_routines.h"
#include "window_fixture.h"

using kelpo::ByteLines;
using kelpo::Bytes;
using kelpo::RowIndex;

namespace {

Bytes join(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const auto& r : rows) out += r + "\r\n";
    return out;
}

}  // namespace

class ScrambledFileTest : public QObject, protected WindowFixture, protected TempFolder {
    Q_OBJECT

    QString write(const QString& name, const Bytes& bytes) {
        return TempFolder::write(name, QByteArray::fromStdString(bytes));
    }
    static Bytes read(const QString& p) { return TempFolder::read(p).toStdString(); }
    void open(const QString& p) {
        window().set_modified(false);  // the last run's result is not to be saved
        m_prompts.paths.push_back(p);
        window().open();
    }
    void set_wrap(bool on) {
        if (window().editor().word_wrap() != on) window().toggle_word_wrap();
    }
    void run(const char* item, const char* password, bool marker) {
        password_answers::run_with_dialog(window(), item, [&](kelpo::PasswordDialog& d) {
            d.marker_box()->setChecked(marker);
            password_answers::type_password(d, password);
        });
    }
    // Scrambles the file's text with the window wrapping or not, saves, opens the file again
    // with the other wrap state given, unscrambles: the editor's text afterwards.
    Bytes round_trip(const QString& file, bool by_columns, bool marker, bool wrap_scramble,
                     bool wrap_unscramble, const char* password) {
        open(file);
        set_wrap(wrap_scramble);
        run(by_columns ? "N_break_list" : "N_break_array", password, marker);
        window().save();
        open(file);
        set_wrap(wrap_unscramble);
        run(by_columns ? "N_unbreak_list" : "N_unbreak_array", password, marker);
        return window().editor().text();
    }

private slots:
    void init() { QVERIFY(open_window()); }
    void cleanup() { close_window(); }

    // Random rows of 0 to 1,100 bytes, both modes, both marker options, every wrap state:
    // the rows come back, less only the alignment spaces of pad_wide and with a final break.
    void every_text_comes_back_through_a_file() {
        std::mt19937 rng(1100);
        std::uniform_int_distribution<std::size_t> length(0, 1100);
        const std::size_t fixed[] = {0, 10, 254, 256, 266, 512, 522, 1024};
        int run_no = 0;
        for (const bool by_columns : {true, false}) {
            for (const bool marker : {true, false}) {
                for (const bool wrap_scramble : {true, false}) {
                    for (const bool wrap_unscramble : {true, false}) {
                        std::vector<Bytes> rows;
                        for (const std::size_t n : fixed) rows.push_back(kelpo::test::random_gbk_row(rng, n));
                        for (int i = 0; i < 12; ++i)
                            rows.push_back(kelpo::test::random_gbk_row(rng, length(rng)));
                        std::shuffle(rows.begin(), rows.end(), rng);
                        const QString file = write(QStringLiteral("t%1.txt").arg(run_no++), join(rows));
                        std::vector<Bytes> expected = rows;
                        if (by_columns)
                            for (Bytes& r : expected) r = kelpo::pad_wide(r);
                        const Bytes back =
                            round_trip(file, by_columns, marker, wrap_scramble, wrap_unscramble, "271828");
                        const QByteArray what = QStringLiteral("columns %1 marker %2 wrap %3/%4")
                                                    .arg(by_columns)
                                                    .arg(marker)
                                                    .arg(wrap_scramble)
                                                    .arg(wrap_unscramble)
                                                    .toUtf8();
                        QVERIFY2(back == join(expected), what.constData());
                    }
                }
            }
        }
    }

    // A row scramble can put a row that starts FF FE first: with no zero byte that file is no
    // UTF-16, so it opens as GBK, byte for byte, and unscrambles.
    void a_scrambled_text_starting_ff_fe_opens_as_gbk_and_unscrambles() {
        const Bytes text = join({"\xD6\xD0\xCE\xC4", "abc", "\xFF\xFE\xC4\xAB", "\xD6\xDB", "xyz"});
        for (int p = 1; p < 300; ++p) {
            const QByteArray password = QByteArray::number(p);
            const QString file = write("ff.txt", text);
            open(file);
            run("N_break_array", password.constData(), false);
            if (!window().editor().text().starts_with("\xFF\xFE")) continue;
            window().save();
            const Bytes scrambled = read(file);
            QVERIFY(scrambled.starts_with("\xFF\xFE"));
            open(file);
            QCOMPARE(m_prompts.count("error"), 0);
            QCOMPARE(window().status_bar()->note(), QStringLiteral("GBK"));
            QCOMPARE(window().editor().text(), scrambled);
            run("N_unbreak_array", password.constData(), false);
            QCOMPARE(window().editor().text(), text);
            return;
        }
        QFAIL("no password put the FF FE row first");
    }

    // A poetry collection with word wrap on, the start-up state: every row comes back.
    void every_row_of_a_poetry_collection_comes_back() {
        std::mt19937 rng(219);
        const std::vector<Bytes> rows = kelpo::testing_rows::poetry_rows(rng, 2200);
        const QString file = write("poems.txt", join(rows));
        const ByteLines back(round_trip(file, true, true, true, true, "5"));
        QCOMPARE(back.count(), static_cast<RowIndex>(rows.size()));
        std::size_t same = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            same += back.get(static_cast<RowIndex>(i)) == kelpo::pad_wide(rows[i]);
        QCOMPARE(same, rows.size());
        QCOMPARE(m_prompts.count("message"), 0);  // no row listed as failed
    }

    // An LF right before CR LF is a byte of its row: one row in the editor, saved as it was.
    void a_kept_lf_opens_as_a_byte_of_its_row_and_saves_back() {
        const Bytes bytes = "0123456789\n\r\n\xD6\xD0\n\r\nend\n\r\n";
        const QString file = write("lf.txt", bytes);
        open(file);
        QCOMPARE(window().editor().text(), bytes);
        QCOMPARE(window().editor().lines().count(), 3);
        QCOMPARE(window().editor().lines().get(1), Bytes("\xD6\xD0\n"));
        window().editor().replace_range(kelpo::ByteRange::at(0, 0), "x");
        window().save();
        QCOMPARE(read(file), "x" + bytes);
    }

    // With word wrap on, a column scramble takes each hard line whole: a line wider than the
    // window stays one line.
    void a_column_scramble_with_word_wrap_on_keeps_lines_whole() {
        const Bytes line(400, 'w');
        window().editor().load_text(line + "\r\nshort\r\n");
        QVERIFY(window().editor().rows().count() > 2);
        run("N_break_list", "9", true);
        const ByteLines lines = window().editor().lines();
        QCOMPARE(lines.count(), 2);
        QCOMPARE(lines.get(0), kelpo::break_line(line, 9, true));
    }

    // Such an LF, like every byte that is no character, shows as a framed box with its hex
    // value inside the row, not as a glyph of some font and not as a break.
    void a_byte_that_is_no_character_is_drawn_as_a_framed_box() {
        window().editor().load_text("ab\n\r\ncd\x80");
        kelpo::EditorAdapter& editor = window().editor();
        struct Box {
            std::size_t at;
            QRect from;  // the caret's rectangle before the byte
            int right;   // x after it
        };
        std::vector<Box> boxes;
        for (const std::size_t at : {2, 7}) {  // the LF, the byte 0x80
            editor.set_caret(at);
            boxes.push_back({at, editor.caret_rect(), editor.point_of(at + 1).x()});
        }
        editor.set_caret(0);  // nothing selected
        const QImage shot = memo()->viewport()->grab().toImage();
        if (qEnvironmentVariableIsSet("KELPO_SHOT")) shot.save(qEnvironmentVariable("KELPO_SHOT"));
        for (const auto& [at, from, right] : boxes) {
            const int width = (at == 7 ? memo()->viewport()->width() / 4 : right - from.left());
            QVERIFY(width > 4);
            QVERIFY2(box_frame_at(shot, from, memo()->palette().color(QPalette::Text)),
                     qPrintable(QString::number(at)));
        }
    }
};

QTEST_MAIN(ScrambledFileTest)
#include "scrambled_file_test.moc"
