/*
 * Checks where a line of GBK bytes is split into rows and how wide a stretch of it is, using the
 * unit widths of kUnitWidth. Row starts are byte offsets while room is counted in width units, and
 * the two drift apart at four-byte forms: five of them fill 10 units but 20 bytes. The table pins
 * exact starts for one rule at a time. The two sweeps after it run long mixed lines through
 * several rooms and ask only that rows advance and begin on whole characters.
 */
#include "editor/wrap.h"

#include <gtest/gtest.h>

#include "text/gbk/gbk.h"
#include "unit_widths.h"

namespace kelpo {
namespace {

using testing::kUnitWidth;

const Bytes kZhong = "\xD6\xD0";          // a CJK character, 2 wide
const Bytes kEmoji = "\x94\x39\xFC\x36";  // U+1F600, one character of four bytes, 2 wide

Bytes times(const Bytes& s, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// starts holds the byte offset of each row's first byte. It begins with 0 even for the empty line,
// which still has one row.
struct WrapCase {
    const char* name;
    Bytes line;
    double room;
    std::vector<std::size_t> starts;
};

// GoogleTest picks this overload up by argument type and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class WrapTable : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTable, RowStarts) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrap_row_starts(c.line, c.room, kUnitWidth), c.starts) << c.name;
}

// In "ab abcdefghijklmnop" the 16 letters do not fit behind "ab ", so they start a row at 3; being
// longer than a row, they are cut after 10 letters, at 13.
INSTANTIATE_TEST_SUITE_P(
    Breaks, WrapTable,
    ::testing::Values(
        WrapCase{"empty line", "", 10, {0}}, WrapCase{"fits exactly", "abcdefghij", 10, {0}},
        WrapCase{"between CJK characters", times(kZhong, 6), 10, {0, 10}},
        WrapCase{"CJK into three rows", times(kZhong, 11), 10, {0, 10, 20}},
        WrapCase{"at spaces in Latin words", "hello world again", 10, {0, 6, 12}},
        WrapCase{"a word longer than the row", "abcdefghijklmnop", 10, {0, 10}},
        WrapCase{"long word after a short one", "ab abcdefghijklmnop", 10, {0, 3, 13}},
        WrapCase{"spaces hang past the edge", "abcdefghij   k", 10, {0, 13}},
        WrapCase{"before a CJK character after Latin", "abcdefgh" + kZhong + kZhong, 10, {0, 10}},
        WrapCase{"after a CJK character before Latin", times(kZhong, 4) + "abc", 10, {0, 8}},
        WrapCase{"Latin word inside CJK moves whole", kZhong + "abcdefghi" + kZhong, 10, {0, 2, 11}},
        WrapCase{"tabs reach stops", "\tab\tcd", 10, {0}},
        WrapCase{"tabs hang like spaces", "\t\t\tx", 10, {0, 3}},
        WrapCase{"a lone high byte breaks like CJK", "abcdefghi\x80z", 10, {0, 9}},
        WrapCase{"a character wider than the row", times(kZhong, 3), 1, {0, 2, 4}},
        WrapCase{"pairs read from the row's start", "a\xB0\xB0\xB0\xB0\xB0\xB0", 4, {0, 3}},
        WrapCase{"between four-byte forms", times(kEmoji, 6), 10, {0, 20}},
        WrapCase{"before a four-byte form after Latin", "abcdefghi" + kEmoji, 10, {0, 9}},
        WrapCase{"after a four-byte form before Latin", kEmoji + "abcdefghi", 10, {0, 4}},
        WrapCase{"half a form breaks like a lone high byte", "abcdefgh\x94\x39z", 10, {0, 9}}),
    testing::case_name);

TEST(Wrap, RowEndAlwaysAdvancesAndStaysOnCharacters) {
    // Every row end of a mixed line lies on a character boundary and after its start.
    const Bytes line = "x" + times(kZhong + "ab ", 50) + "\x81" + times("w", 30) + "\t";
    // Room 1 is narrower than a CJK character, so a row has to take one character that does not
    // fit, or the starts would stop advancing.
    for (double room : {1.0, 2.0, 3.5, 7.0, 40.0}) {
        const auto starts = wrap_row_starts(line, room, kUnitWidth);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            ASSERT_GT(starts[i], starts[i - 1]) << room;
            EXPECT_TRUE(is_gbk_char_boundary(line, starts[i])) << room << " at " << starts[i];
        }
    }
}

TEST(Wrap, RowEndsNeverCutAFourByteForm) {
    // A form after a lead that pairs off is no form: the row ends fall on the characters as
    // read from the line's start.
    const Bytes line = times(kEmoji + "a" + kZhong + "\x94" + kEmoji + kEmoji + "b ", 20);
    // The slot for line.size() stays false, so an empty row at the line's end fails too.
    std::vector<bool> boundary(line.size() + 1, false);
    for (std::size_t i = 0; i < line.size(); i += gb18030_char_length(line, i)) boundary[i] = true;
    for (double room : {1.0, 2.0, 3.0, 5.5, 9.0}) {
        const auto starts = wrap_row_starts(line, room, kUnitWidth);
        for (std::size_t i = 1; i < starts.size(); ++i) {
            ASSERT_GT(starts[i], starts[i - 1]) << room;
            EXPECT_TRUE(boundary[starts[i]]) << room << " at " << starts[i];
        }
    }
    EXPECT_DOUBLE_EQ(text_width(kEmoji + "a", 0, 5, kUnitWidth), 3);
}

// Stops lie 4 units apart: a ends at 1, the tab runs on to 4, and b makes 5.
TEST(Wrap, TextWidthCountsTabsFromTheStart) {
    EXPECT_DOUBLE_EQ(text_width("a\tb", 0, 3, kUnitWidth), 5);
    EXPECT_DOUBLE_EQ(text_width(kZhong + "\t", 0, 3, kUnitWidth), 4);
    EXPECT_DOUBLE_EQ(text_width("abc", 1, 3, kUnitWidth), 2);
}

}  // namespace
}  // namespace kelpo
