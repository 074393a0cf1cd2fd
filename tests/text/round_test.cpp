/*
 * Checks integer division that rounds to the nearest whole number, with exact halves going to the
 * even neighbour.
 */
#include <gtest/gtest.h>

#include "text/bytes/round.h"

namespace kelpo {
namespace {

// 5/2 is 2.5 and goes down to 2, while 7/2 is 3.5 and goes up to 4. A negative denominator works
// too: 5/-2 gives -2.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        std::int64_t num, den, expected;
    } cases[] = {
        {1, 2, 0},
        {3, 2, 2},
        {5, 2, 2},
        {7, 2, 4},
        {-1, 2, 0},
        {-3, 2, -2},
        {-5, 2, -2},
        {1, 3, 0},
        {2, 3, 1},
        {-2, 3, -1},
        {688 - 32, 8, 82},  // the transpose wrap limit of a 688-pixel editor
        {96 * 16, 100, 15},
        {300 * 16, 100, 48},
        {360 * 16, 100, 58},
        {600 * 16, 100, 96},
        {1200 * 16, 100, 192},
        {5, -2, -2},
        {0, 7, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(round_half_even(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

TEST(RoundHalfEven, ZeroDenominatorThrows) { EXPECT_THROW(round_half_even(1, 0), std::domain_error); }

}  // namespace
}  // namespace kelpo
