/*
 * Checks how rows are spread over printed pages. Row numbers run on from page to page, while y
 * starts again at 0 on each.
 */
#include <gtest/gtest.h>

#include "text/layout/page_layout.h"

namespace kelpo {
namespace {

TEST(LayoutPages, LineStepIsSixteenHundredthsOfAnInch) {
    // The step is rounded to a whole dot: 96 dpi gives 15.36, so 15, and 360 dpi gives 57.6, so
    // 58.
    const struct { int dpi, step; } cases[] = {{96, 15}, {300, 48}, {360, 58}, {600, 96}, {1200, 192}};
    for (const auto& c : cases) EXPECT_EQ(layout_pages(1, c.dpi, 100000).line_step, c.step) << c.dpi;
}

TEST(LayoutPages, RowsGoDownThePageOneStepApart) {
    const PageLayout l = layout_pages(11, 600, 6600);
    ASSERT_EQ(l.pages.size(), 1u);
    EXPECT_EQ(l.pages[0][0].y, 0);
    EXPECT_EQ(l.pages[0][1].y, 96);
    EXPECT_EQ(l.pages[0][10].row, 10u);
    EXPECT_EQ(l.pages[0][10].y, 960);
}

// A row needs its whole step: an eleventh would start at 480, inside the page, but end at 528.
TEST(LayoutPages, RowsThatDoNotFitContinueOnFurtherPages) {
    // 300 dpi, step 48: a printable height of 500 holds rows at 0..432, ten a page.
    const PageLayout l = layout_pages(25, 300, 500);
    ASSERT_EQ(l.pages.size(), 3u);
    EXPECT_EQ(l.pages[0].size(), 10u);
    EXPECT_EQ(l.pages[1].size(), 10u);
    EXPECT_EQ(l.pages[2].size(), 5u);
    EXPECT_EQ(l.pages[1].front().row, 10u);
    EXPECT_EQ(l.pages[1].front().y, 0);
    EXPECT_EQ(l.pages[2].back().row, 24u);
    EXPECT_EQ(l.pages[2].back().y, 4 * 48);
    // Exactly full pages leave no empty page behind.
    EXPECT_EQ(layout_pages(20, 300, 500).pages.size(), 2u);
}

TEST(LayoutPages, AnEmptyTextPrintsOneBlankPage) {
    const PageLayout l = layout_pages(0, 96, 1000);
    ASSERT_EQ(l.pages.size(), 1u);
    EXPECT_TRUE(l.pages[0].empty());
}

// The step is 96 here, so without a minimum of one row a page nothing could be placed.
TEST(LayoutPages, APageShorterThanOneStepStillTakesARow) {
    const PageLayout l = layout_pages(3, 600, 50);
    EXPECT_EQ(l.pages.size(), 3u);
}

}  // namespace
}  // namespace kelpo
