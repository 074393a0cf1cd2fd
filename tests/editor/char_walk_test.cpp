#include "editor/char_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "unit_widths.h"

namespace kelpo {
namespace {

using testing::kUnitWidth;

struct Seen {
    std::size_t offset;
    Bytes bytes;
    double x, width;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) { *os << s.offset << "+" << s.bytes.size() << "@" << s.x; }

std::vector<Seen> walk_all(BytesView bytes, std::size_t from, std::size_t until, double x, WalkStop* stop) {
    std::vector<Seen> seen;
    *stop = walk_chars(bytes, from, until, x, kUnitWidth, [&](const RowChar& c) {
        seen.push_back({c.offset, Bytes(c.bytes), c.x, c.width});
        return true;
    });
    return seen;
}

// A row of every kind of unit: a byte, a pair, a lead before a digit (two units: no four-byte
// form follows), a tab, a four-byte form, a lone LF.
const Bytes kRow = Bytes("a") + "\xD6\xD0" +
                   "\x81"
                   "5" +
                   "\t" + "\x94\x39\xFC\x36" + "\n";

TEST(CharWalk, CutsAndMeasuresEveryKindOfCharacter) {
    WalkStop stop{};
    const std::vector<Seen> seen = walk_all(kRow, 0, kRow.size(), 0, &stop);
    const std::vector<Seen> expected = {
        {0, "a", 0, 1},      {1, "\xD6\xD0", 1, 2},         {3, "\x81", 3, 1.5}, {4, "5", 4.5, 1},
        {5, "\t", 5.5, 2.5}, {6, "\x94\x39\xFC\x36", 8, 2}, {10, "\n", 10, 1},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(stop.offset, kRow.size());
    EXPECT_DOUBLE_EQ(stop.x, 11);
}

TEST(CharWalk, StopsAtTheBoundaryAtOrPastUntil) {
    struct Case {
        std::size_t from, until;
        double x;
        std::size_t stop_offset;
        double stop_x;
    } cases[] = {
        {0, 0, 0, 0, 0},     // nothing to walk
        {0, 2, 0, 3, 3},     // until inside the pair: the pair is walked whole
        {0, 7, 0, 10, 10},   // inside the four-byte form
        {6, 10, 8, 10, 10},  // from a boundary inside the row, with its x
        {5, 6, 1, 6, 4},     // the tab reaches the stop after the x given
    };
    for (const Case& c : cases) {
        WalkStop stop{};
        walk_all(kRow, c.from, c.until, c.x, &stop);
        EXPECT_EQ(stop.offset, c.stop_offset) << c.from << ".." << c.until;
        EXPECT_DOUBLE_EQ(stop.x, c.stop_x) << c.from << ".." << c.until;
    }
}

TEST(CharWalk, AVisitThatSaysNoStopsBeforeItsCharacter) {
    std::size_t visits = 0;
    const WalkStop stop = walk_chars(kRow, 0, kRow.size(), 0, kUnitWidth, [&](const RowChar& c) {
        ++visits;
        return c.x + c.width <= 5;  // the first character reaching past x = 5 is "5"
    });
    EXPECT_EQ(visits, 4u);
    EXPECT_EQ(stop.offset, 4u);
    EXPECT_DOUBLE_EQ(stop.x, 4.5);
}

}  // namespace
}  // namespace kelpo
