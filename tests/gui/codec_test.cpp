// Every byte string without a zero byte goes into the editor and comes back byte for byte;
// the codec of the dialogs and message boxes.

#include <QTest>
#include <random>

#include "app/gbk_codec.h"
#include "editor/editor_adapter.h"
#include "editor/source_memo_view.h"

using kelpo::Bytes;

class CodecTest : public QObject {
    Q_OBJECT

    static Bytes all_single_bytes() {
        Bytes t;
        for (int b = 1; b < 256; ++b) {
            t += static_cast<char>(b);
            t += "\r\n";
        }
        return t;
    }
    static Bytes all_pairs() {
        Bytes t;
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                t += static_cast<char>(lead);
                t += static_cast<char>(trail);
            }
            t += "\r\n";
        }
        return t;
    }

    // Through the editor both ways: as a loaded document and as an undoable edit.
    static void expect_round_trip(const Bytes& bytes) {
        kelpo::SourceMemoView view;
        kelpo::EditorAdapter editor(view);
        editor.load_text(bytes);
        QCOMPARE(editor.text(), bytes);
        editor.replace_text("x");
        editor.replace_text(bytes);
        QCOMPARE(editor.text(), bytes);
        QCOMPARE(editor.rows().text(), bytes);  // wrap off: rows are the hard lines
    }

private slots:
    void every_single_byte() { expect_round_trip(all_single_bytes()); }
    void every_lead_trail_pair() { expect_round_trip(all_pairs()); }

    void bytes_that_are_no_character() {
        const Bytes cases[] = {
            "a\rb\nc",  // lone CR and LF inside a row
            "\n\r",     // LF before CR is two lone bytes
            "\r",
            "\xD6\r\n",  // a lead byte before the break
            "\xD6",      // a lead byte at the end
            "\xD6"
            "a\xD6\x7F",  // lead + ASCII letter, lead + invalid trail
            "\x80\xFF\xFF\x80",
            "\xA1\x40\xFE\xFE\xAA\xA1",  // pairs GBK leaves unassigned
            "\t\x01\x1F\x7F",
        };
        for (const auto& c : cases) expect_round_trip(c);
    }

    void random_bytes() {
        std::mt19937 rng(20261220);
        for (int round = 0; round < 200; ++round) {
            Bytes t(rng() % 400, ' ');
            for (char& c : t) c = static_cast<char>(1 + rng() % 255);
            expect_round_trip(t);
        }
    }

    void editing_elsewhere_keeps_the_bytes() {
        kelpo::SourceMemoView view;
        kelpo::EditorAdapter editor(view);
        const Bytes odd = "\x80\xD6\r\xFF\xA1\x40";
        editor.load_text(odd + "\r\nsecond");
        editor.set_selection(kelpo::ByteRange::at(odd.size() + 2, 6));
        editor.replace_selection("\xD6\xD0");
        QCOMPARE(editor.text(), odd + "\r\n\xD6\xD0");
    }

    void selection_in_byte_offsets() {
        kelpo::SourceMemoView view;
        kelpo::EditorAdapter editor(view);
        editor.load_text("a\xD6\xD0\r\n\x80z");
        struct Case {
            kelpo::ByteRange set, expected;
        } cases[] = {
            {{0, 1}, {0, 1}},  {{1, 3}, {1, 3}}, {{3, 5}, {3, 5}},  // the break, CR LF
            {{5, 7}, {5, 7}},                                       // the byte 0x80 and z
            {{2, 3}, {1, 3}},  // a start inside a character moves back to its start
            {{0, 99}, {0, 7}},
        };
        for (const auto& c : cases) {
            editor.set_selection(c.set);
            QCOMPARE(editor.selection().start, c.expected.start);
            QCOMPARE(editor.selection().end, c.expected.end);
        }
    }

    void escapes_are_visible_characters() {
        const QString s = kelpo::GbkCodec::instance().decode("\x80");
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].unicode(), char16_t(0xF780));
    }

    void messages_break_lines_at_every_kind_of_break() {
        const auto& codec = kelpo::GbkCodec::instance();
        QCOMPARE(codec.decode_message("a\n\rb\r\nc\rd\ne\xD6\xD0"), QString::fromUtf8("a\nb\nc\nd\ne中"));
    }

    // Lone surrogates are the one thing no encoding holds.
    void characters_without_any_form_become_question_marks() {
        const auto& codec = kelpo::GbkCodec::instance();
        const char16_t lone[] = {u'a', 0xD83D, u'b', 0xDE00, 0};
        const QString text = QString::fromUtf16(lone);
        QCOMPARE(codec.encode(text), Bytes("a?b?"));
        QCOMPARE(codec.encoded_length(text), std::size_t{4});
    }

    // U+1F600 and a Thai letter are not in GBK: they take their four-byte GB18030 forms, and
    // those forms show as the characters again.
    void characters_gbk_lacks_take_four_byte_forms() {
        const auto& codec = kelpo::GbkCodec::instance();
        const QString text = QString::fromUtf8("a😀b\u0e01𠮷");
        const Bytes bytes = "a\x94\x39\xFC\x36"
                            "b\x81\x32\xCE\x39"
                            "\x95\x34\xB2\x35";
        QCOMPARE(codec.encode(text), bytes);
        QCOMPARE(codec.encoded_length(text), bytes.size());
        QCOMPARE(codec.decode(bytes), text);
        struct Case {
            std::size_t offset;
            qsizetype position;
        } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 3}, {6, 4}, {9, 4}, {10, 5}, {13, 5}, {14, 7}};
        for (const auto& c : cases) QCOMPARE(codec.position_of_offset(text, c.offset), c.position);
    }

    // Every four-byte form of the BMP range and a spread past it, and forms that are no
    // character's own (past the BMP's last form, a character whose own form has two bytes),
    // come back as they were.
    void four_byte_forms_round_trip() {
        Bytes bmp;
        for (int b1 = 0x81; b1 <= 0x84; ++b1)
            for (int b2 = 0x30; b2 <= 0x39; ++b2) {
                for (int b3 = 0x81; b3 <= 0xFE; ++b3)
                    for (int b4 = 0x30; b4 <= 0x39; ++b4) bmp += {char(b1), char(b2), char(b3), char(b4)};
                bmp += "\r\n";
            }
        expect_round_trip(bmp);
        Bytes beyond;
        std::mt19937 rng(18030);
        for (int k = 0; k < 4000; ++k) {
            beyond += {char(0x90 + rng() % 0x6F), char(0x30 + rng() % 10), char(0x81 + rng() % 0x7E),
                       char(0x30 + rng() % 10)};
            if (k % 50 == 0) beyond += "\r\n";
        }
        expect_round_trip(beyond);
        expect_round_trip("\x84\x31\xA5\x30\x95\x32\x90\x31\x81\x30\x81");
        QCOMPARE(kelpo::GbkCodec::instance().decode("\x84\x31\xA5\x30").size(), 4);
    }

    // Halves of four-byte characters, as a transpose or a scramble leaves them.
    void halves_of_four_byte_forms() {
        const Bytes cases[] = {"\x94\x39", "\x94\x39\r\n\xFC\x36", "\xFC\x36\x94\x39", "a\x94\x39\xD6\xD0"};
        for (const auto& c : cases) expect_round_trip(c);
        kelpo::SourceMemoView view;
        kelpo::EditorAdapter editor(view);
        editor.load_text("x\x94\x39\xFC\x36y");
        editor.set_selection(kelpo::ByteRange::at(2, 3));  // from inside the character: the whole of it
        QCOMPARE(editor.selection().start, std::size_t{1});
        QCOMPARE(editor.selection().size(), std::size_t{4});
        editor.replace_range(kelpo::ByteRange::at(2, 2), "--");  // bytes inside it are replaced exactly
        QCOMPARE(editor.text(), Bytes("x\x94--\x36y"));
    }
};

QTEST_MAIN(CodecTest)
#include "codec_test.moc"
