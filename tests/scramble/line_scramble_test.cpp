#include <gtest/gtest.h>

#include <random>

#include "random_gbk_row.h"
#include "scramble/line_scramble.h"
#include "scramble/password_text.h"

namespace kelpo {
namespace {

Bytes zero() { return Bytes(1, '\0'); }

// n bytes of varied text whose last byte is last.
Bytes row_ending_in(std::size_t n, unsigned char last) {
    Bytes row;
    for (std::size_t i = 0; i + 1 < n; ++i) row += static_cast<char>('a' + i % 26);
    row += static_cast<char>(last);
    return row;
}

TEST(BreakLine, GoldenRows) {
    struct Case {
        Bytes row;
        std::int32_t p;
        bool marker;
        Bytes out;
    } cases[] = {
        {"ABCDEFGH", 1, false, "CDEFGHAB"},
        {"ABCDEFGH", 1, true, "CDEFGHAB\x08"},
        {"ABCDEFGHX", 1, true, "CDEFGHAB\x08"},  // the odd last byte is dropped
        {"ABCDEFGH", 2, false, "EFABGHCD"},
        {"ABCDEFGH", 4, false, "ABCDGHEF"},  // a multiple of the cells starts at cell 1
        {"ABCDEFGH", kMaxPassword, false, "GHEFABCD"},
        {"\xD6\xD0\xCE\xC4", 1, true, "\xCE\xC4\xD6\xD0\x04"},  // characters move whole
        {"0123456789", 3, true, "6723014589\n"},                // a 10-byte text: the marker is LF
        {"", 7, false, ""},
        {"", 7, true, zero()},
        {"X", 7, true, zero()},
    };
    for (const auto& c : cases) EXPECT_EQ(break_line(c.row, c.p, c.marker), c.out) << c.row << " p " << c.p;
}

TEST(BreakLine, MarkerIsTheScrambledLengthModulo256) {
    for (const std::size_t n : {254u, 255u, 256u, 258u, 4096u}) {
        const Bytes out = break_line(Bytes(n, 'x'), 3, true);
        EXPECT_EQ(out.size(), n / 2 * 2 + 1);
        EXPECT_EQ(byte_at(out, out.size() - 1), (n / 2 * 2) % 256) << n;
    }
}

// An odd length with the last byte (length - 1) mod 256, or a length that is a multiple of
// 256 (the empty row too): the marker 0 that such a text got never reached the list.
TEST(HasMark, OddLengthWithTheMarkerByteOrADroppedZeroMarker) {
    struct Case {
        Bytes row;
        bool marked;
    } cases[] = {
        {"", true},
        {"A", false},  // one byte is marked only by a zero
        {zero(), true},
        {"AB\x02", true},
        {"ABC", false},
        {"A\x01", false},                 // even rows never carry a marker
        {row_ending_in(50, '1'), false},  // byte 49 on a 50-byte row
        {row_ending_in(255, 254), true},
        {row_ending_in(257, 0), true},
        {row_ending_in(259, 2), true},
        {row_ending_in(259, 3), false},
        {row_ending_in(256, 255), true},
        {row_ending_in(254, 253), false},
        {row_ending_in(258, 1), false},
        {row_ending_in(512, 'x'), true},
        {row_ending_in(768, 'x'), true},
        {row_ending_in(4097, 0), true},
        {row_ending_in(4097, 255), false},
    };
    for (const auto& c : cases) EXPECT_EQ(has_mark(c.row), c.marked) << c.row.size();
}

TEST(UnbreakLine, GoldenRows) {
    struct Case {
        Bytes row;
        std::int32_t p;
        bool marker;
        Bytes out;
        bool mark_missing;
    } cases[] = {
        {"CDEFGHAB\x08", 1, true, "ABCDEFGH", false},
        {"CDEFGHAB\x08", 1, false, "ABCDEFGH", false},
        {"CDEFGHAB", 1, true, "CDEFGHAB", true},   // left as it is
        {"CDEFGHAB", 1, false, "ABCDEFGH", true},  // put back whole
        {"EFABGHC", 2, false, "ABCEFGH", true},    // the half cell C moves as one byte
        {"EFABGHC", 2, true, "EFABGHC", true},
        {"\xCE\xC4\xD6\xD0\x04", 1, true, "\xD6\xD0\xCE\xC4", false},
        {"", 5, true, "", false},
        {"", 5, false, "", false},
        {"A", 5, true, "A", true},
        {"A", 5, false, "A", true},
        {zero(), 5, true, "", false},
    };
    for (const auto& c : cases) {
        const UnbrokenLine r = unbreak_line(c.row, c.p, c.marker);
        EXPECT_EQ(r.row, c.out) << c.row;
        EXPECT_EQ(r.mark_missing, c.mark_missing) << c.row;
    }
}

// A 50-byte row scrambled without the marker that ends in byte 49 is not taken for marked,
// so it comes back whole with the option off and untouched with it on.
TEST(UnbreakLine, UnmarkedRowEndingInItsLengthLessOneIsNotMarked) {
    const Bytes row = "01" + Bytes("the quick brown fox jumps over the lazy dog 0123").substr(0, 48);
    ASSERT_EQ(row.size(), 50u);
    const Bytes scrambled = break_line(row, 1, false);  // p = 1 moves cell 1 to the end
    ASSERT_EQ(scrambled.back(), '1');
    EXPECT_EQ(unbreak_line(scrambled, 1, false).row, row);
    EXPECT_TRUE(unbreak_line(scrambled, 1, false).mark_missing);
    EXPECT_EQ(unbreak_line(scrambled, 1, true).row, scrambled);
}

// Marked rows of 255 bytes and more are recognised and put back.
TEST(UnbreakLine, LongMarkedRowsComeBack) {
    std::mt19937 rng(7);
    for (const std::size_t n : {254u, 256u, 258u, 4096u, 100000u}) {
        const Bytes row = test::random_gbk_row(rng, n);
        const Bytes scrambled = break_line(row, 123456789, true);
        const UnbrokenLine back = unbreak_line(scrambled, 123456789, true);
        EXPECT_EQ(back.row, row) << n;
        EXPECT_FALSE(back.mark_missing) << n;
    }
}

TEST(LineScramble, RoundTripsOverRandomRowsAndPasswords) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<std::int32_t> password(1, kMaxPassword);
    std::uniform_int_distribution<std::size_t> length(0, 600);
    std::vector<std::size_t> lengths = {0, 1, 2, 3, 254, 255, 256, 257, 258, 512, 513, 4096, 4097, 100000};
    for (int i = 0; i < 300; ++i) lengths.push_back(length(rng));
    for (const std::size_t n : lengths) {
        const Bytes row = test::random_gbk_row(rng, n);
        const Bytes even = row.substr(0, n / 2 * 2);
        for (const std::int32_t p : {password(rng), 1, kMaxPassword}) {
            const Bytes marked = break_line(row, p, true);
            const Bytes bare = break_line(row, p, false);
            for (const bool option : {true, false}) {
                const UnbrokenLine back = unbreak_line(marked, p, option);
                ASSERT_EQ(back.row, even) << n << " p " << p;
                ASSERT_FALSE(back.mark_missing);
            }
            // What the line list keeps of a marked row: a zero marker never enters it.
            const UnbrokenLine dropped = unbreak_line(cut_at_zero(marked), p, true);
            ASSERT_EQ(dropped.row, even) << n << " p " << p;
            ASSERT_FALSE(dropped.mark_missing);
            // A bare row of a multiple of 256 bytes passes for one whose zero marker was
            // dropped; having no byte to lose, it still comes back.
            const bool passes = even.size() % 256 == 0;
            const UnbrokenLine whole = unbreak_line(bare, p, false);
            ASSERT_EQ(whole.row, even) << n << " p " << p;
            ASSERT_EQ(whole.mark_missing, !passes);
            const UnbrokenLine kept = unbreak_line(bare, p, true);
            ASSERT_EQ(kept.row, passes ? even : bare);
            ASSERT_EQ(kept.mark_missing, !passes);
        }
    }
}

}  // namespace
}  // namespace kelpo
