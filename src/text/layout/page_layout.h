#pragma once
// Where printed rows go: one row every line step, Round(dpi * 0.16) device units (0.16 inch),
// from the top of the printable area; rows that do not fit on a page continue on the next one
// with the same step. An empty text still gives one blank page.

#include <cstddef>
#include <vector>

namespace kelpo {

struct PrintedRow {
    std::size_t row;  // index into the rows
    int y;            // device units from the top of the printable area
};

struct PageLayout {
    int line_step = 0;
    std::vector<std::vector<PrintedRow>> pages;  // at least one page
};

// rows: how many rows; dpi: the printer's horizontal resolution; page_height: the printable
// height in device units. A page always takes at least one row.
PageLayout layout_pages(std::size_t rows, int dpi, int page_height);

}  // namespace kelpo
