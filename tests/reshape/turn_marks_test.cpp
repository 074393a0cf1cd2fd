/*
 * Pins the two punctuation tables behind turn_marks, which replaces listed two-byte cells of a GBK
 * string and leaves the others as they are. The expected tables are written out here by hand and
 * compared with the library's both through turn_marks and through turn_marks_entries, so a changed
 * byte or a changed order fails. The parameterised tests run once for each TurnMode; the plain
 * ones cover how a string is cut into cells and what a turn there and back gives.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "reshape/transpose.h"

namespace kelpo {
namespace {

// One replacement: a cell equal to one of the alternatives in cells turns into becomes. The order
// of the alternatives matters, as the table test compares them as a list.
struct Entry {
    std::vector<Bytes> cells;
    Bytes becomes;
};

// The two tables as the program must hold them, entry by entry in lookup order.
const std::vector<Entry> kToHorizontal = {
    {{"\xA6\xEA"}, "\xA1\xB0"}, {{"\xA6\xEB"}, "\xA1\xB1"}, {{"\xA6\xE8"}, "\xA1\xAE"},
    {{"\xA6\xE9"}, "\xA1\xAF"}, {{"\xA6\xE7"}, "\xA1\xB7"}, {{"\xA6\xE6"}, "\xA1\xB6"},
    {{"\xA6\xE4"}, "\xA1\xB4"}, {{"\xA6\xE5"}, "\xA1\xB5"}, {{"\xA6\xE0"}, "\xA1\xB2"},
    {{"\xA6\xE1"}, "\xA1\xB3"}, {{"\xA6\xF2"}, "\xA1\xAA"}, {{"\xA6\xF5"}, "\xA1\xAB"},
    {{"\xA6\xF0"}, "\xA3\xFB"}, {{"\xA6\xF1"}, "\xA3\xFD"}, {{"\xA6\xEE"}, "\xA1\xBE"},
    {{"\xA6\xEF"}, "\xA1\xBF"}, {{"\xA9\x74"}, "\xA3\xBF"}, {{"\xA9\x75"}, "\xA3\xA1"},
    {{"\xA9\x71"}, "\xA1\xA3"}, {{"\xA9\x6F"}, "\xA3\xAC"}, {{"\xA9\xAB"}, "\xA1\xAD"},
    {{"\xA6\xE2"}, " ["},       {{"\xA6\xE3"}, "] "},       {{"\xA6\xF4"}, "_ "},
    {{"\xA1\xA7"}, "\xA1\xC3"},
};

// Not the inverse of kToHorizontal: several cells share one result here, so a turn back cannot
// tell them apart. An ASCII mark is listed with its space before or after it, as in "? " and " ?",
// because a cell is two bytes wide.
const std::vector<Entry> kToVertical = {
    {{"\xA1\xB7"}, "\xA6\xE7"},
    {{"\xA1\xB6"}, "\xA6\xE6"},
    {{"\xA1\xAF", "' "}, "\xA6\xE9"},
    {{"\xA1\xAE", " '"}, "\xA6\xE8"},
    {{"\xA1\xB0", " \""}, "\xA6\xEA"},
    {{"\xA1\xB1", "\" "}, "\xA6\xEB"},
    {{"\xA3\xBF", "? ", " ?"}, "\xA9\x74"},
    {{"\xA3\xA1", "! ", " !"}, "\xA9\x75"},
    {{"\xA1\xA3", ". ", " .", "\xA1\xA4"}, "\xA9\x71"},
    {{"\xA3\xAC", ", ", " ,"}, "\xA9\x6F"},
    {{"\xA1\xB4", "< ", " <"}, "\xA6\xE4"},
    {{"\xA1\xB5", "> ", " >"}, "\xA6\xE5"},
    {{"\xA3\xA8", "\xA9\x76", "( ", " ("}, "\xA6\xE0"},
    {{"\xA3\xA9", "\xA9\x77", ") ", " )"}, "\xA6\xE1"},
    {{"\xA3\xFB", "{ ", " {"}, "\xA6\xF0"},
    {{"\xA3\xFD", "} ", " }"}, "\xA6\xF1"},
    {{" :", ": ", "\xA1\xC3"}, "\xA1\xA7"},
    {{"\xA1\xAA"}, "\xA6\xF2"},
    {{"\xA1\xAB"}, "\xA6\xF5"},
    {{"\xA1\xBE"}, "\xA6\xEE"},
    {{"\xA1\xBF"}, "\xA6\xEF"},
    {{"\xA1\xAD"}, "\xA9\xAB"},
    {{" [", "[ "}, "\xA6\xE2"},
    {{" ]", "] "}, "\xA6\xE3"},
    {{" _", "_ "}, "\xA6\xF4"},
};

const std::vector<Entry>& expected_table(TurnMode mode) {
    return mode == TurnMode::to_horizontal ? kToHorizontal : kToVertical;
}

class TurnMarksTable : public ::testing::TestWithParam<TurnMode> {};

TEST_P(TurnMarksTable, EveryListedCellBecomesItsReplacement) {
    for (const Entry& e : expected_table(GetParam()))
        for (const Bytes& cell : e.cells) EXPECT_EQ(turn_marks(cell, GetParam()), e.becomes) << cell;
}

TEST_P(TurnMarksTable, HoldsTheEntriesInTheirOrderWithEveryAlternative) {
    const auto entries = turn_marks_entries(GetParam());
    const auto& expected = expected_table(GetParam());
    // Stops the test on a length mismatch, since the loop below indexes expected by the position
    // in entries.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<Bytes> cells;
        // Unused alternatives in a library entry are empty views; they are dropped so that the
        // rest compares with the shorter hand-written list.
        for (const BytesView c : entries[i].cells)
            if (!c.empty()) cells.emplace_back(c);
        EXPECT_EQ(cells, expected[i].cells) << "entry " << i + 1;
        EXPECT_EQ(entries[i].becomes, expected[i].becomes) << "entry " << i + 1;
    }
}

// First match decides, so a cell listed twice would hide its second entry; and the
// transpose relies on no entry reading or giving a blank cell.
TEST_P(TurnMarksTable, ListsNoCellTwiceAndNoBlankCell) {
    // Shared by the whole table, so a cell repeated in a later entry is caught as well as one
    // repeated within its own entry.
    std::set<Bytes> seen;
    for (const MarkEntry& e : turn_marks_entries(GetParam())) {
        EXPECT_EQ(e.becomes.size(), 2u);
        EXPECT_NE(e.becomes, "  ");
        for (const BytesView c : e.cells) {
            // An empty slot is no cell; it would fail the size check, and a second one would count
            // as a duplicate.
            if (c.empty()) continue;
            EXPECT_EQ(c.size(), 2u);
            EXPECT_NE(c, "  ");
            EXPECT_TRUE(seen.emplace(c).second) << c;
        }
    }
}

// Near misses matter here: "((" and "[]" hold listed brackets but not the space that has to go
// with them, and a single byte is too short to match.
TEST_P(TurnMarksTable, LeavesCellsListedNowhere) {
    const Bytes other[] = {
        "\xD6\xD0",  // 中
        "ab",       "  ", "((",   "[]", "'\"", "::", "\xA1\xA1",
        "\xA1\xA2",                // 、
        "\xA3\xBA",                // ：, not ∶
        "\xA1\xB2",                // 〔: the mode 1 result of ︵, listed in neither table
        "(",        " ",  "\xA1",  // half cells
    };
    for (const Bytes& cell : other) EXPECT_EQ(turn_marks(cell, GetParam()), cell) << cell;
}

// The generator names each run after its mode, so a failure shows which table is wrong. The test
// framework accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(BothModes, TurnMarksTable,
                         ::testing::Values(TurnMode::to_horizontal, TurnMode::to_vertical),
                         [](const auto& test) {
                             return test.param == TurnMode::to_horizontal ? "ToHorizontal" : "ToVertical";
                         });

TEST(TurnMarks, EachModeLeavesTheOtherModesForms) {
    EXPECT_EQ(turn_marks("\xA1\xB0", TurnMode::to_horizontal), "\xA1\xB0");  // “
    EXPECT_EQ(turn_marks("\xA6\xEA", TurnMode::to_vertical), "\xA6\xEA");    // ﹃
    EXPECT_EQ(turn_marks("( ", TurnMode::to_horizontal), "( ");
}

TEST(TurnMarks, LooksAtCellsOnlyFromOddPositions) {
    // "a(" and " b": the bracket and the space after it sit in different cells.
    EXPECT_EQ(turn_marks("a( b", TurnMode::to_vertical), "a( b");
    // A byte at an even position travels with the byte before it.
    EXPECT_EQ(turn_marks("x\xA1\xB7\xA1", TurnMode::to_vertical), "x\xA1\xB7\xA1");
    // Three neighbouring cells each turn on their own, and the two-byte "( " gives a two-byte
    // mark, so the length stays at six.
    EXPECT_EQ(turn_marks("\xA1\xB7\xA1\xB6( ", TurnMode::to_vertical), "\xA6\xE7\xA6\xE6\xA6\xE0");
    // A last odd byte is a half cell and stays.
    EXPECT_EQ(turn_marks("\xA6\xEA(", TurnMode::to_horizontal), "\xA1\xB0(");
    EXPECT_EQ(turn_marks("", TurnMode::to_vertical), "");
}

// The way back depends only on the vertical form. The four opening brackets all become A6 E0,
// which to_horizontal turns into A1 B2. For square brackets the space can change sides: "[ "
// becomes A6 E2 and returns as " [".
TEST(TurnMarks, RoundBracketsComeBackAsTortoiseShellOnes) {
    const Bytes opened[] = {"\xA3\xA8", "\xA9\x76", "( ", " ("};
    for (const Bytes& c : opened)
        EXPECT_EQ(turn_marks(turn_marks(c, TurnMode::to_vertical), TurnMode::to_horizontal), "\xA1\xB2");
    EXPECT_EQ(turn_marks(turn_marks("[ ", TurnMode::to_vertical), TurnMode::to_horizontal), " [");
    EXPECT_EQ(turn_marks(turn_marks(" ]", TurnMode::to_vertical), TurnMode::to_horizontal), "] ");
}

}  // namespace
}  // namespace kelpo
