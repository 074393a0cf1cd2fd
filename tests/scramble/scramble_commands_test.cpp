/*
 * Runs the scramble and unscramble commands on the three line lists in Buffers and checks the text
 * left in each. A command takes its input from the editor, leaves the earlier text in txt and puts
 * the result in the editor; the column scramble test finds the result in pop as well. Round trips
 * need the same mode and password both ways, and in row mode the same number of rows. The marker
 * flag of scrambling and the option of unscrambling are varied separately.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "random_gbk_row.h"
#include "scramble/line_scramble.h"
#include "scramble/password_text.h"
#include "scramble/pick_order.h"
#include "scramble/scramble_commands.h"
#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

constexpr int kWidth = 688;  // width limit 42

// The editor and the two work buffers, with stale contents a command must replace.
struct Buffers {
    explicit Buffers(BytesView text) : editor(text), txt("old backup\r\n"), pop("junk\r\n") {}
    ScrambleResult scramble(ScrambleMode mode, std::int32_t p, bool marker, int width = kWidth) {
        return scramble_text(mode, editor, txt, pop, p, marker, width);
    }
    // In column mode, marker decides about a row without a marker: on, the row stays as it is;
    // off, it is unscrambled whole. Such a row is listed either way.
    ScrambleResult unscramble(ScrambleMode mode, std::int32_t p, bool marker) {
        return unscramble_text(mode, editor, txt, pop, p, marker);
    }
    ByteLines editor, txt, pop;
};

// Closes the last row with a break too, as the commands do, so the result can be compared directly
// with the text after a command.
Bytes join(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const auto& r : rows) out += r + "\r\n";
    return out;
}

TEST(ScrambleText, ColumnsScrambleEveryAlignedRowAndKeepTheBackup) {
    // The second row is odd and has no break. The backup gains the break but not the alignment
    // space, so txt holds the rows as they were before padding.
    Buffers b("ABCDEFGH\r\n\xD6\xD0x");
    const ScrambleResult r = b.scramble(ScrambleMode::columns, 1, true);
    EXPECT_TRUE(r.replaced);
    EXPECT_FALSE(r.word_wrap_off);
    EXPECT_TRUE(r.unmarked_rows.empty());
    // pad_wide gives "\xD6\xD0x ", whose two cells swap.
    const Bytes scrambled = "CDEFGHAB\x08\r\nx \xD6\xD0\x04\r\n";
    EXPECT_EQ(b.editor.text(), scrambled);
    EXPECT_EQ(b.pop.text(), scrambled);
    EXPECT_EQ(b.txt.text(), "ABCDEFGH\r\n\xD6\xD0x\r\n");

    const ScrambleResult back = b.unscramble(ScrambleMode::columns, 1, true);
    EXPECT_TRUE(back.replaced);
    EXPECT_EQ(b.editor.text(), "ABCDEFGH\r\n\xD6\xD0x \r\n");  // the alignment space stays
    EXPECT_EQ(b.txt.text(), scrambled);
}

TEST(ScrambleText, WidthLimitRoundsHalvesToEven) {
    // Every case fits (width - 8) / 16 with halves rounded to even: 688 gives 42.5 and so 42, 32
    // gives 1.5 and so 2, and 0 gives -0.5 and so 0.
    const std::pair<int, std::int64_t> cases[] = {{688, 42}, {696, 43}, {8, 0},  {16, 0},
                                                  {24, 1},   {32, 2},   {40, 2}, {0, 0}};
    for (const auto& [width, limit] : cases) EXPECT_EQ(scramble_width_limit(width), limit) << width;
}

// The length that counts is that of the scrambled row, padding and marker included, and a row
// exactly at the limit of 42 does not turn word wrap off.
TEST(ScrambleText, WordWrapGoesOffOnlyForARowLongerThanTheLimit) {
    const Bytes row42(42, 'w');
    struct Case {
        Bytes text;
        bool marker;
        bool off;
    } cases[] = {
        {row42 + "\r\nshort", false, false},
        {row42 + "\r\nshort", true, true},           // 43 bytes with the marker
        {Bytes(41, 'w'), false, false},              // padded to 42
        {Bytes(41, 'w') + "\xD6\xD0", false, true},  // padded to 44
    };
    for (const auto& c : cases) {
        Buffers b(c.text);
        EXPECT_EQ(b.scramble(ScrambleMode::columns, 9, c.marker).word_wrap_off, c.off) << c.text;
        // Row mode ignores the limit even for the 43 bytes of the last case. It gets buffers of
        // its own because b now holds scrambled text.
        EXPECT_FALSE(Buffers(c.text).scramble(ScrambleMode::rows, 9, c.marker).word_wrap_off);
    }
}

// Empty rows stay empty rows; a scrambled text of 256 or 512 bytes loses its zero marker
// but keeps its break, also before an empty row and as the last row, and still comes back.
TEST(ScrambleText, ZeroMarkersEndTheirRowAndTheRowStillComesBack) {
    const Bytes r256(256, 'a'), r512 = Bytes(510, 'b') + "\xD6\xD0";
    const std::vector<Bytes> rows = {"", r256, "", "abc ", r512};
    Buffers b(join(rows));
    b.scramble(ScrambleMode::columns, 5, true);
    ASSERT_EQ(b.editor.count(), 5);
    EXPECT_EQ(b.editor.get(0), "");
    // The expected row has no marker because 256 % 256 is 0 and a zero byte does not stay in the
    // list. The same holds for 512, while "abc " keeps its marker 4.
    EXPECT_EQ(b.editor.get(1), break_line(r256, 5, false));
    EXPECT_EQ(b.editor.get(2), "");
    EXPECT_EQ(b.editor.get(3), break_line("abc ", 5, true));
    EXPECT_EQ(b.editor.get(4), break_line(r512, 5, false));
    EXPECT_EQ(b.editor.text().substr(b.editor.text().size() - 2), "\r\n");

    // Every row passes has_mark: the empty ones and those that lost a zero marker too.
    EXPECT_TRUE(marker_preset(b.editor));
    const ByteLines scrambled = b.editor;

    for (const bool option : {true, false}) {
        // Unscrambling replaces the editor's text, so each option starts again from the saved
        // copy.
        b.editor = scrambled;
        const ScrambleResult r = b.unscramble(ScrambleMode::columns, 5, option);
        EXPECT_TRUE(r.unmarked_rows.empty()) << option;
        EXPECT_EQ(b.editor.text(), join(rows)) << option;
    }
}

TEST(UnscrambleText, ListsRowsWithoutAMarkerInTheMessage) {
    Buffers b(join({"one ", "two ", "three ", "four", "five"}));
    b.scramble(ScrambleMode::columns, 77, true);
    // put counts rows from 0 and unmarked_rows from 1, so these two edits are reported as 2 and 5.
    // "unmarked" has an even length that is no multiple of 256, and "odd" ends in d instead of
    // byte 2, so neither passes for marked.
    b.editor.put(1, "unmarked");
    b.editor.put(4, "odd");
    const ScrambleResult r = b.unscramble(ScrambleMode::columns, 77, true);
    EXPECT_EQ(r.unmarked_rows, (std::vector<RowIndex>{2, 5}));
    EXPECT_EQ(b.editor.text(), join({"one ", "unmarked", "three ", "four", "odd"}));
}

TEST(UnscrambleText, ATextScrambledWithoutTheMarkerComesBackWithTheOptionOffAndIsListed) {
    const std::vector<Bytes> rows = {"ABCDEFGH", "", "\xD6\xD0\xCE\xC4"};
    Buffers b(join(rows));
    b.scramble(ScrambleMode::columns, 3, false);
    EXPECT_FALSE(marker_preset(b.editor));
    const ScrambleResult r = b.unscramble(ScrambleMode::columns, 3, false);
    EXPECT_EQ(b.editor.text(), join(rows));
    EXPECT_EQ(r.unmarked_rows, (std::vector<RowIndex>{1, 3}));  // the empty row counts as marked
}

// Half of 5 is 2.5 and rounds to 2, so 3 marked rows are enough; half of 7 is 3.5 and rounds to 4,
// so 4 are too few and 5 will do. With no rows, 0 is not more than 0 and the answer is false.
TEST(MarkerPreset, MoreMarkedRowsThanHalfTheCountRoundedToEven) {
    struct Case {
        int rows, marked;
        bool checked;
    } cases[] = {{5, 3, true},  {5, 2, false}, {4, 2, false}, {4, 3, true}, {1, 1, true},
                 {1, 0, false}, {7, 4, false}, {7, 5, true},  {0, 0, false}};
    for (const auto& c : cases) {
        std::vector<Bytes> rows;
        for (int i = 0; i < c.rows; ++i) rows.push_back(i < c.marked ? "AB\x02" : "ABCD");
        EXPECT_EQ(marker_preset(ByteLines(join(rows))), c.checked) << c.rows << " " << c.marked;
    }
    EXPECT_TRUE(marker_preset(ByteLines("\r\n\r\n\r\n")));  // empty rows pass has_mark
}

// For p = 8 and four rows, 8 % 4 = 0 takes the last row. The next sum is 0 + 8 - 1 = 7, and 7 % 3
// = 1 takes row 1; then 1 + 8 - 1 = 8, and 8 % 2 = 0 takes the last of rows 2 and 3, which leaves
// 2.
TEST(ScrambleText, RowsGoInRowPickOrder) {
    struct Case {
        std::int32_t p;
        Bytes out;
    } cases[] = {
        {2, "2\r\n4\r\n1\r\n3\r\n"},
        {1, "1\r\n2\r\n3\r\n4\r\n"},  // the smallest password keeps the order
        {8, "4\r\n1\r\n3\r\n2\r\n"},  // a multiple of the count takes the last row first
    };
    for (const auto& c : cases) {
        Buffers b("1\r\n2\r\n3\r\n4");
        // The marker flag is on but has no effect in row mode: rows move whole and gain no byte.
        EXPECT_TRUE(b.scramble(ScrambleMode::rows, c.p, true).replaced);
        EXPECT_EQ(b.editor.text(), c.out) << c.p;
        EXPECT_EQ(b.txt.text(), "1\r\n2\r\n3\r\n4\r\n");
    }
    Buffers single("only");
    single.scramble(ScrambleMode::rows, 12345, true);
    EXPECT_EQ(single.editor.text(), "only\r\n");
}

TEST(ScrambleText, NothingChangesWithoutAPasswordOrForRowsOfAnEmptyEditor) {
    struct Case {
        Bytes text;
        ScrambleMode mode;
        std::int32_t p;
    } cases[] = {
        {"ab\r\ncd", ScrambleMode::columns, 0},
        {"ab\r\ncd", ScrambleMode::rows, -4},
        {"", ScrambleMode::rows, 5},
    };
    for (const auto& c : cases) {
        for (const bool unscramble : {false, true}) {
            Buffers b(c.text);
            const ScrambleResult r =
                unscramble ? b.unscramble(c.mode, c.p, true) : b.scramble(c.mode, c.p, true);
            // A password below one is reported as nothing replaced, where the pick order functions
            // would throw.
            EXPECT_FALSE(r.replaced);
            EXPECT_EQ(b.editor.text(), c.text);
            EXPECT_EQ(b.txt.text(), "old backup\r\n");
            EXPECT_EQ(b.pop.text(), "junk\r\n");
            // Equal text would not reveal an editor rewritten with the same rows, so the change
            // count is compared with that of a fresh list too.
            EXPECT_EQ(b.editor.change_count(), ByteLines(c.text).change_count());
        }
    }
}

TEST(UnscrambleText, RowsComeBackForEveryCountAndPasswordWhenTheCountIsTheSame) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int32_t> any(1, kMaxPassword);
    for (int n = 1; n <= 60; ++n) {
        std::vector<Bytes> rows;
        for (int i = 0; i < n; ++i) rows.push_back(i % 7 == 3 ? "" : "row " + std::to_string(i));
        for (const std::int32_t p : {1, n, n + 1, 3 * n + 2, any(rng), kMaxPassword}) {
            Buffers b(join(rows));
            b.scramble(ScrambleMode::rows, p, false);
            ASSERT_EQ(b.editor.count(), n);
            EXPECT_TRUE(b.unscramble(ScrambleMode::rows, p, true).replaced);
            ASSERT_EQ(b.editor.text(), join(rows)) << n << " p " << p;
        }
    }
    std::vector<Bytes> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(std::to_string(i));
    Buffers b(join(rows));
    b.scramble(ScrambleMode::rows, 4, true);
    // The order depends on the row count: undoing it with 11 rows uses a different order from the
    // one made for 10.
    b.editor.add("extra");
    b.unscramble(ScrambleMode::rows, 4, true);
    // Compares just the length of the original text, since the added row alone would make the full
    // texts differ.
    EXPECT_NE(b.editor.text().substr(0, join(rows).size()), join(rows));
}

// Aligned random GBK rows (so pad_wide keeps them) come back byte for byte, also those whose
// scrambled text is a multiple of 256 bytes and lost its zero marker. Rows scrambled without
// the marker are listed, and with the option on left as they are.
TEST(ScrambleText, ColumnRoundTripsOverRandomText) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> any(1, kMaxPassword);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::size_t> lengths = {0, 1, 254, 255, 256, 257, 4096};
        if (round % 10 == 0) lengths.push_back(100000);
        for (int i = 0; i < 30; ++i) lengths.push_back(length(rng));
        std::shuffle(lengths.begin(), lengths.end(), rng);
        std::vector<Bytes> rows;
        for (const auto n : lengths) rows.push_back(pad_wide(test::random_gbk_row(rng, n)));
        const std::int32_t p = round == 0 ? kMaxPassword : any(rng);
        for (const bool marker : {true, false}) {
            for (const bool option : {true, false}) {
                Buffers b(join(rows));
                b.scramble(ScrambleMode::columns, p, marker);
                const ByteLines scrambled = b.editor;
                ASSERT_EQ(scrambled.count(), static_cast<RowIndex>(rows.size()));
                const ScrambleResult r = b.unscramble(ScrambleMode::columns, p, option);
                std::vector<RowIndex> listed;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    // An unmarked row of a multiple of 256 bytes passes for marked, and
                    // having no marker byte to lose it comes back all the same.
                    const bool lost = !marker && rows[i].size() % 256 != 0;
                    if (lost) listed.push_back(static_cast<RowIndex>(i + 1));
                    // A lost row stays scrambled only with the option on; with it off, it comes
                    // back although it is listed. An unmarked row of 254 bytes is listed, for
                    // example, and one of 256 is not.
                    const Bytes expect = lost && option ? scrambled.get(static_cast<RowIndex>(i)) : rows[i];
                    ASSERT_EQ(b.editor.get(static_cast<RowIndex>(i)), expect)
                        << "row " << i + 1 << " of " << rows[i].size() << " bytes, p " << p;
                }
                EXPECT_EQ(r.unmarked_rows, listed);
                EXPECT_EQ(b.editor.count(), static_cast<RowIndex>(rows.size()));
            }
        }
    }
}

// A column scramble pads rows to whole cells and adds markers: its size is known first, and a
// result one byte past the capacity is refused with nothing touched.
TEST(ScrambleText, AColumnResultPastTheCapacityIsRefusedBeforeAnythingChanges) {
    const Bytes texts[] = {"a\xD6\xD0\r\nb", "abc\r\n\r\n", Bytes(256, 'x') + "\r\nxy", "\xD6"};
    for (const Bytes& text : texts) {
        for (const bool marker : {true, false}) {
            ByteLines free_run(text), txt, pop;
            scramble_text(ScrambleMode::columns, free_run, txt, pop, 2718, marker, 0,
                          std::numeric_limits<std::size_t>::max());
            const std::size_t size = free_run.text_size();
            ByteLines exact(text), txt2, pop2;
            // A capacity equal to the size is accepted, so the size worked out beforehand has to
            // leave out a zero marker that the list drops. Otherwise the row of 256 bytes would be
            // refused here with the marker on.
            scramble_text(ScrambleMode::columns, exact, txt2, pop2, 2718, marker, 0, size);
            EXPECT_EQ(exact.text(), free_run.text());
            ByteLines over(text), txt3("backup"), pop3("scratch");
            EXPECT_THROW(scramble_text(ScrambleMode::columns, over, txt3, pop3, 2718, marker, 0, size - 1),
                         CapacityError)
                << ::testing::PrintToString(text) << " marker " << marker;
            EXPECT_EQ(over.text(), text);
            EXPECT_EQ(txt3.text(), "backup");
            EXPECT_EQ(pop3.text(), "scratch");
        }
    }
}

// The value is limited, not the number of digits: "0000000000007" gives 7, while "1000000000" is
// one above kMaxPassword and gives nothing. The long run of nines is past the range of a 64-bit
// integer and must not wrap round to a valid value. One bad character spoils the whole text, so
// "12a" is not read as 12.
TEST(ParsePassword, DigitsOnlyFromOneToNineNines) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"1", 1},
        {"999999999", kMaxPassword},
        {"000000012", 12},
        {"0000000000007", 7},
        {"1000000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12a", std::nullopt},
        {"0x10", std::nullopt},
        {"\xA3\xB1", std::nullopt},  // a full-width digit
    };
    for (const auto& c : cases) EXPECT_EQ(parse_password(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kelpo
