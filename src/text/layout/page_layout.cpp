/*
 * Cuts a count of rows into pages and gives each row its offset down the page.
 */
#include "text/layout/page_layout.h"

#include <algorithm>

#include "text/bytes/round.h"

namespace kelpo {

PageLayout layout_pages(std::size_t rows, int dpi, int page_height) {
    PageLayout layout;
    layout.line_step = static_cast<int>(round_half_even(std::int64_t{dpi} * 16, 100));
    // A line_step of 0 would otherwise be a divisor below.
    const int step = std::max(layout.line_step, 1);
    const std::size_t per_page = static_cast<std::size_t>(std::max(page_height / step, 1));
    // Rounds up: 11 rows at 5 per page give (11 + 4) / 5 = 3 pages.
    layout.pages.resize(std::max<std::size_t>(1, (rows + per_page - 1) / per_page));
    for (std::size_t i = 0; i < rows; ++i)
        layout.pages[i / per_page].push_back({i, static_cast<int>(i % per_page) * layout.line_step});
    return layout;
}

}  // namespace kelpo
