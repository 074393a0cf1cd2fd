// The caret's line and column against a plain count through the document's own boundaries.
#include <gtest/gtest.h>

#include "document/caret_position.h"
#include "document/document.h"
#include "random_bytes.h"

namespace kelpo {
namespace {

// Characters from the row's start to offset, one next_char at a time.
LineColumn counted(const Document& d, std::size_t offset) {
    const std::size_t row = d.row_of(offset);
    std::size_t column = 1;
    for (std::size_t i = d.row_start(row); i < offset; i = d.next_char(i)) ++column;
    return {row + 1, column};
}

TEST(CaretPosition, CountsEachCharacterOnceAndHardLinesFromOne) {
    struct Case {
        const char* name;
        Bytes text;
        std::size_t offset;
        LineColumn want;
    } cases[] = {
        {"empty", "", 0, {1, 1}},
        {"ASCII", "abc", 2, {1, 3}},
        {"pairs", "\xD6\xD0\xCE\xC4x", 4, {1, 3}},
        {"four-byte form", "\x81\x30\x81\x30z", 4, {1, 2}},
        {"lead then digit, no form",
         "\x81\x30"
         "a",
         2,
         {1, 3}},
        {"boxed bytes", "\x80\xFF", 2, {1, 3}},
        {"lone LF is a byte of its row", "a\nb", 3, {1, 4}},
        {"second line",
         "ab\r\n\xD6\xD0"
         "c",
         6,
         {2, 2}},
        {"end of a line", "ab\r\ncd", 2, {1, 3}},
        {"start of the last empty line", "ab\r\n", 4, {2, 1}},
    };
    for (const auto& c : cases) {
        Document d;
        d.load(Bytes(c.text));
        EXPECT_EQ(CaretPosition().at(d, c.offset), c.want) << c.name;
    }
}

// Random texts, edits and carets, one counter kept across them as the window keeps it.
TEST(CaretPosition, MatchesThePlainCountThroughRandomEdits) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        testing::RandomBytes random(seed);
        Document d;
        d.load(random.bytes(300));
        CaretPosition caret(8);  // marks every few bytes, so they are made and dropped often
        d.subscribe([&](const Change& c) { caret.changed(c.start); });
        for (int step = 0; step < 80; ++step) {
            if (random.chance(40)) {
                const std::size_t start = d.char_start(random.below(d.size() + 1));
                const std::size_t end = std::max(start, d.char_start(random.below(d.size() + 1)));
                d.replace({start, random.chance(50) ? start : end}, random.bytes(12));
            }
            const std::size_t offset = d.char_start(random.below(d.size() + 1));
            ASSERT_EQ(caret.at(d, offset), counted(d, offset)) << "seed " << seed << " step " << step;
        }
    }
}

// A lead and a digit before an edit become a four-byte form with the bytes typed after them:
// the boundary the mark at the edit stood on is gone.
TEST(CaretPosition, AnEditJustAfterAMarkCanUndoItsBoundary) {
    Document d;
    d.load("abcd\x81\x30zz");
    CaretPosition caret(1);
    d.subscribe([&](const Change& c) { caret.changed(c.start); });
    EXPECT_EQ(caret.at(d, 8).column, 9u);
    d.replace({6, 6}, "\x81\x30");
    EXPECT_EQ(caret.at(d, 10), (LineColumn{1, 8}));
    EXPECT_EQ(counted(d, 10), (LineColumn{1, 8}));
}

// Typing at the end of a long row, or stepping back in it, counts from the last mark.
TEST(CaretPosition, ALongRowCostsAMarkGapPerCaretMove) {
    Bytes row;
    for (int i = 0; i < 200000; ++i) row += i % 3 ? "\xD6\xD0" : "a";
    Document d;
    d.load(Bytes(row));
    CaretPosition caret;
    d.subscribe([&](const Change& c) { caret.changed(c.start); });
    EXPECT_EQ(caret.at(d, d.size()).column, 200001u);
    EXPECT_EQ(caret.last_count(), d.size());
    for (int key = 0; key < 20; ++key) {
        d.replace({d.size(), d.size()}, "\xCE\xC4");
        EXPECT_EQ(caret.at(d, d.size()).column, 200002u + key);
        EXPECT_LE(caret.last_count(), CaretPosition::kMarkGap + 8);
    }
    const std::size_t back = d.prev_char(d.size());
    EXPECT_EQ(caret.at(d, back), counted(d, back));
    EXPECT_LE(caret.last_count(), CaretPosition::kMarkGap + 8);
    // An edit near the row's start drops the marks after it; the count is right again.
    d.replace({1, 1}, "b");
    EXPECT_EQ(caret.at(d, d.size()), counted(d, d.size()));
}

}  // namespace
}  // namespace kelpo
