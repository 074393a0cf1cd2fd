// Rows: only CR LF breaks a row, wherever its two bytes came from.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <vector>

#include "document/document.h"
#include "naive_document.h"

namespace kelpo {
namespace {

// Each end is the offset of the row's CR, or the text's end for the last row, and the next start
// lies two past it: "a\r\nb" gives {0, 1} and {3, 4}.
struct RowCase {
    const char* text;
    std::vector<std::pair<std::size_t, std::size_t>> rows;  // start, end
};

// Prints the text escaped, so CR and LF show in a failure message instead of breaking it.
void PrintTo(const RowCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class RowTable : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowTable, StartsEndsAndRowOfEveryOffset) {
    const RowCase& c = GetParam();
    Document d;
    d.load(Bytes(c.text));
    ASSERT_EQ(d.row_count(), c.rows.size());
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
        EXPECT_EQ(d.row_start(r), c.rows[r].first) << "row " << r;
        EXPECT_EQ(d.row_end(r), c.rows[r].second) << "row " << r;
        // Every offset from the row's start through its CR (or the end) lies in the row,
        // and so does the offset between the CR and the LF.
        const std::size_t last = r + 1 < c.rows.size() ? c.rows[r].second + 1 : c.rows[r].second;
        // In "a\r\nb" row 0 takes offsets 0 to 2 and row 1 offsets 3 and 4, the end of the text
        // included.
        for (std::size_t i = c.rows[r].first; i <= last; ++i) EXPECT_EQ(d.row_of(i), r) << "offset " << i;
    }
    EXPECT_THROW(d.row_start(c.rows.size()), std::out_of_range);
    EXPECT_THROW(d.row_end(c.rows.size()), std::out_of_range);
    // row_of takes the end of the text, so the first refused offset is size() + 1.
    EXPECT_THROW(d.row_of(d.size() + 1), std::out_of_range);
}

// A lone CR or LF is an ordinary byte, in "\r\r\n" only the second CR pairs with the LF, and a
// text that ends in CR LF has an empty last row.
INSTANTIATE_TEST_SUITE_P(
    Breaks, RowTable,
    ::testing::Values(RowCase{"", {{0, 0}}}, RowCase{"a", {{0, 1}}}, RowCase{"\r\n", {{0, 0}, {2, 2}}},
                      RowCase{"a\r\nb", {{0, 1}, {3, 4}}}, RowCase{"a\r\n\r\n", {{0, 1}, {3, 3}, {5, 5}}},
                      RowCase{"a\rb", {{0, 3}}}, RowCase{"a\nb", {{0, 3}}}, RowCase{"\n\r", {{0, 2}}},
                      RowCase{"\r\r\n", {{0, 1}, {3, 3}}}, RowCase{"\r\n\n", {{0, 0}, {2, 3}}},
                      RowCase{"\n\r\n", {{0, 1}, {3, 3}}}, RowCase{"\xB0\r\n\xA1", {{0, 1}, {3, 4}}}));

// The range counts in the text as the earlier edits left it, not in the start text.
struct Edit {
    ByteRange range;
    const char* bytes;
};

// text and row_starts are the state after all the edits. name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct SplitCase {
    const char* name;
    const char* start;
    std::vector<Edit> edits;
    const char* text;
    std::vector<std::size_t> row_starts;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitPairs : public ::testing::TestWithParam<SplitCase> {};

// The CR and the LF of a pair sit in different pieces, or an edit comes between them.
TEST_P(SplitPairs, RowsFollowTheBytes) {
    const SplitCase& c = GetParam();
    Document d;
    d.load(Bytes(c.start));
    for (const Edit& e : c.edits) d.replace(e.range, e.bytes);
    ASSERT_EQ(d.text(), c.text);
    ASSERT_EQ(d.row_count(), c.row_starts.size());
    for (std::size_t r = 0; r < c.row_starts.size(); ++r) EXPECT_EQ(d.row_start(r), c.row_starts[r]);
    // Undoing every edit gives back the rows of the start text.
    while (d.undo()) {
    }
    // The case lists rows only for the edited text, so those of the start text come from the plain
    // split.
    const auto rows = testing::naive_rows(c.start);
    ASSERT_EQ(d.row_count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(d.row_start(r), rows[r].start);
}

// In PairsAtBothEndsOfAPiece the insert lands between CR and LF: its leading LF pairs with the old
// CR and its last CR with the old LF, which makes three breaks and the starts 0, 2, 4 and 6.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitPairs,
    ::testing::Values(
        SplitCase{"LfTypedAfterCr", "a\r", {{{2, 2}, "\n"}}, "a\r\n", {0, 3}},
        SplitCase{"CrTypedBeforeLf", "a\nb", {{{1, 1}, "\r"}}, "a\r\nb", {0, 3}},
        SplitCase{"ByteBetweenCrAndLf", "a\r\nb", {{{2, 2}, "x"}}, "a\rx\nb", {0}},
        SplitCase{"BetweenDeletedAgain", "a\r\nb", {{{2, 2}, "x"}, {{2, 3}, ""}}, "a\r\nb", {0, 3}},
        SplitCase{"CrAndLfFromTwoInserts", "ab", {{{1, 1}, "\n"}, {{1, 1}, "\r"}}, "a\r\nb", {0, 3}},
        SplitCase{"PairJoinedByDeletion", "a\rxy\nb", {{{2, 4}, ""}}, "a\r\nb", {0, 3}},
        SplitCase{"PairsAtBothEndsOfAPiece", "\r\n", {{{1, 1}, "\n\r\n\r"}}, "\r\n\r\n\r\n", {0, 2, 4, 6}},
        SplitCase{"CrEndsOneInsertLfStartsTheNext", "", {{{0, 0}, "a\r"}, {{2, 2}, "\nb"}}, "a\r\nb", {0, 3}},
        SplitCase{"DeletingTheCr", "a\r\nb", {{{1, 2}, ""}}, "a\nb", {0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DocumentRows, ManyPiecesAgreeWithANaiveSplit) {
    // A larger text cut into thousands of pieces, so the tree is deep.
    std::mt19937 rng(7);
    Bytes text;
    // The modulus 7 is the literal's length without its closing zero, a byte that load refuses.
    for (int i = 0; i < 20000; ++i) text += "ab\r\n\r\xB0\n"[rng() % 7];
    Document d;
    d.load(Bytes(text));
    for (int i = 0; i < 4000; ++i) {
        const std::size_t at = rng() % (text.size() + 1);
        const std::size_t len = std::min<std::size_t>(rng() % 3, text.size() - at);
        const Bytes ins = Bytes(1, "\r\nx"[rng() % 3]);
        d.replace({at, at + len}, ins);
        text.replace(at, len, ins);
    }
    ASSERT_EQ(d.text(), text);
    // Guards the test itself: neighbouring pieces can be joined, and with few left the rows would
    // not be looked up across many.
    ASSERT_GT(d.piece_count(), 1000u);
    const auto rows = testing::naive_rows(text);
    ASSERT_EQ(d.row_count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(d.row_start(r), rows[r].start) << "row " << r;
        ASSERT_EQ(d.row_end(r), rows[r].end) << "row " << r;
        ASSERT_EQ(d.row_of(rows[r].start), r);
        // The end is the offset of the row's CR, or of the text's end, and still belongs to that
        // row.
        ASSERT_EQ(d.row_of(rows[r].end), r);
    }
}

}  // namespace
}  // namespace kelpo
