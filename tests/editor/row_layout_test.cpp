#include "editor/row_layout.h"

#include <gtest/gtest.h>

#include <random>

#include "unit_widths.h"

namespace kelpo {
namespace {

using testing::kUnitWidth;

// The display rows worked out the plain way: split at every CR LF, wrap each line alone.
struct PlainRow {
    std::size_t start, end;
};

std::vector<PlainRow> plain_rows(const Bytes& text, std::optional<double> room) {
    std::vector<PlainRow> rows;
    std::size_t line = 0;
    for (;;) {
        const std::size_t brk = text.find(kCrLf, line);
        const std::size_t end = brk == Bytes::npos ? text.size() : brk;
        if (!room) {
            rows.push_back({line, end});
        } else {
            const auto starts = wrap_row_starts(BytesView(text).substr(line, end - line), *room, kUnitWidth);
            for (std::size_t i = 0; i < starts.size(); ++i)
                rows.push_back({line + starts[i], i + 1 < starts.size() ? line + starts[i + 1] : end});
        }
        if (brk == Bytes::npos) return rows;
        line = brk + 2;
    }
}

void expect_rows(const RowLayout& lazy, const Document& doc, std::optional<double> room,
                 const std::string& where) {
    // A copy measures what the lazy layout has left, so the lazy one stays as it was.
    RowLayout layout = lazy;
    layout.finish();
    ASSERT_TRUE(layout.complete());
    const Bytes text = doc.text();
    const auto rows = plain_rows(text, room);
    ASSERT_EQ(layout.row_count(), rows.size()) << where;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(layout.row_start(r), rows[r].start) << where << " row " << r;
        ASSERT_EQ(layout.row_end(r), rows[r].end) << where << " row " << r;
    }
    // One pass over the rows gives the same rows, each soft exactly when the next row of its
    // line follows it, before the lines are measured too.
    std::size_t seen = 0;
    lazy.for_each_row([&](BytesView row, bool soft) {
        ASSERT_LT(seen, rows.size()) << where;
        EXPECT_EQ(row, BytesView(text).substr(rows[seen].start, rows[seen].end - rows[seen].start))
            << where << " row " << seen;
        EXPECT_EQ(soft, seen + 1 < rows.size() && rows[seen + 1].start == rows[seen].end)
            << where << " row " << seen;
        ++seen;
    });
    ASSERT_EQ(seen, rows.size()) << where;
    // Every offset lies in the last row that starts at or before it.
    std::size_t r = 0;
    for (std::size_t at = 0; at <= text.size(); at += 1 + at % 7) {
        while (r + 1 < rows.size() && rows[r + 1].start <= at) ++r;
        ASSERT_EQ(layout.row_of(at), r) << where << " offset " << at;
    }
}

// Where every display row lies, as the layout stands (lines not measured yet one row each).
std::vector<PlainRow> shown_rows(const RowLayout& layout) {
    std::vector<PlainRow> rows;
    for (std::size_t r = 0; r < layout.row_count(); ++r)
        rows.push_back({layout.row_start(r), layout.row_end(r)});
    return rows;
}

// Rows outside those the update names touched show what they showed before the edit of
// removed bytes at `at`: those before lie wholly before it, those after wholly after it, moved
// by the bytes it added.
void expect_untouched_rows_kept(const std::vector<PlainRow>& before, const RowLayout& layout, std::size_t at,
                                std::size_t removed, std::size_t inserted, const std::string& where) {
    const std::vector<PlainRow> after = shown_rows(layout);
    const RowLayout::Touched t = layout.touched();
    for (std::size_t r = 0; r < t.first && r < after.size(); ++r) {
        ASSERT_EQ(after[r].start, before[r].start) << where << " row " << r;
        ASSERT_EQ(after[r].end, before[r].end) << where << " row " << r;
        ASSERT_LE(after[r].end, at) << where << " row " << r;
    }
    if (!t.last) return;
    ASSERT_EQ(after.size(), before.size()) << where;
    for (std::size_t r = *t.last + 1; r < after.size(); ++r) {
        ASSERT_GE(before[r].start, at + removed) << where << " row " << r;
        ASSERT_EQ(after[r].start, before[r].start - removed + inserted) << where << " row " << r;
        ASSERT_EQ(after[r].end - after[r].start, before[r].end - before[r].start) << where << " row " << r;
    }
}

Bytes random_text(std::mt19937& rng, std::size_t n) {
    // With a four-byte form (U+1F600) and the half of one that a lead before it leaves.
    static const char* const kPieces[] = {"\r\n",
                                          "\xD6\xD0",
                                          "ab",
                                          " ",
                                          "\t",
                                          "\x81",
                                          "word ",
                                          "\r",
                                          "\n",
                                          "\xB0",
                                          "\x94\x39\xFC\x36",
                                          "\x94\x39\xFC\x36\x94\x39\xFC\x36",
                                          "\x39"};
    Bytes out;
    while (out.size() < n) out += kPieces[rng() % std::size(kPieces)];
    return out;
}

constexpr int kLayoutSteps = 300;

struct LayoutCase {
    const char* name;
    std::optional<double> room;
    std::size_t text_size;
    std::size_t max_edit;
    std::size_t measure_now = RowLayout::kMeasureNow;
    std::size_t parallel_from = RowLayout::kParallelBytes;  // 0: every batch on threads
    // The steps whose rows are checked; those before are still made, so a long case can be
    // checked in parts, tests of their own.
    int check_from = 0;
    int check_to = kLayoutSteps;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutModel : public ::testing::TestWithParam<LayoutCase> {};

// Random edits, each followed by the layout's update, give the rows a fresh layout gives.
TEST_P(LayoutModel, EditsMatchAFreshLayout) {
    const LayoutCase& c = GetParam();
    std::mt19937 rng(12);
    Document doc;
    RowLayout layout(doc, c.measure_now, c.parallel_from);
    if (c.room) layout.set_wrap(WrapSettings{*c.room, &kUnitWidth});
    doc.subscribe([&layout](const Change& ch) { layout.update(ch); });
    doc.load(random_text(rng, c.text_size));
    if (c.check_from == 0) expect_rows(layout, doc, c.room, "after load");
    for (int step = 0; step < c.check_to; ++step) {
        const bool checked = step >= c.check_from;
        const std::size_t at = rng() % (doc.size() + 1);
        const std::size_t len = std::min(doc.size() - at, static_cast<std::size_t>(rng() % (c.max_edit + 1)));
        const Bytes put = random_text(rng, rng() % (c.max_edit + 1));
        // Some lines get measured between edits, as the view does while it idles and paints.
        if (rng() % 3 == 0) layout.lay_out_more(rng() % 200);
        if (rng() % 3 == 0) layout.measure_rows_from(rng() % doc.row_count(), rng() % 20);
        if (rng() % 10 == 0 && doc.can_undo()) {
            doc.undo();
        } else if (rng() % 20 == 0) {
            doc.replace({0, doc.size()}, random_text(rng, c.text_size));
        } else {
            // Every other edit also checks the rows it left alone (each check reads every row).
            const bool check = checked && step % 2 == 0 && (len > 0 || !put.empty());  // a no-op tells nobody
            const std::vector<PlainRow> before = check ? shown_rows(layout) : std::vector<PlainRow>{};
            doc.replace({at, at + len}, put);
            if (check) {
                expect_untouched_rows_kept(before, layout, at, len, put.size(),
                                           std::string(c.name) + " step " + std::to_string(step));
                if (HasFatalFailure()) return;
            }
        }
        if (!checked) continue;
        expect_rows(layout, doc, c.room, std::string(c.name) + " step " + std::to_string(step));
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LayoutModel,
    ::testing::Values(LayoutCase{"no wrap", std::nullopt, 400, 12},
                      LayoutCase{"short lines wrapped", 9.0, 600, 12}, LayoutCase{"narrow rows", 2.0, 300, 6},
                      // Edits of more than two lines leave them to be measured later.
                      LayoutCase{"measured late", 9.0, 600, 40, 2},
                      // Lines past RowLayout::kLongLine keep their row starts and relay out in place.
                      // These three in parts of 100 steps, so that none runs long under the sanitizers.
                      LayoutCase{"long lines, small edits, steps 0-99", 37.0, 3 * RowLayout::kLongLine, 5,
                                 RowLayout::kMeasureNow, RowLayout::kParallelBytes, 0, 100},
                      LayoutCase{"long lines, small edits, steps 100-199", 37.0, 3 * RowLayout::kLongLine, 5,
                                 RowLayout::kMeasureNow, RowLayout::kParallelBytes, 100, 200},
                      LayoutCase{"long lines, small edits, steps 200-299", 37.0, 3 * RowLayout::kLongLine, 5,
                                 RowLayout::kMeasureNow, RowLayout::kParallelBytes, 200, 300},
                      LayoutCase{"long lines, large edits, steps 0-99", 37.0, 3 * RowLayout::kLongLine, 3000,
                                 RowLayout::kMeasureNow, RowLayout::kParallelBytes, 0, 100},
                      LayoutCase{"long lines, large edits, steps 100-199", 37.0, 3 * RowLayout::kLongLine,
                                 3000, RowLayout::kMeasureNow, RowLayout::kParallelBytes, 100, 200},
                      LayoutCase{"long lines, large edits, steps 200-299", 37.0, 3 * RowLayout::kLongLine,
                                 3000, RowLayout::kMeasureNow, RowLayout::kParallelBytes, 200, 300},
                      // Batches measured on several threads, lines with unmeasured characters
                      // left to this one.
                      LayoutCase{"short lines on threads", 9.0, 600, 12, RowLayout::kMeasureNow, 0},
                      LayoutCase{"long lines on threads, steps 0-99", 37.0, 3 * RowLayout::kLongLine, 3000, 2,
                                 0, 0, 100},
                      LayoutCase{"long lines on threads, steps 100-199", 37.0, 3 * RowLayout::kLongLine, 3000,
                                 2, 0, 100, 200},
                      LayoutCase{"long lines on threads, steps 200-299", 37.0, 3 * RowLayout::kLongLine, 3000,
                                 2, 0, 200, 300}),
    testing::case_name);

TEST(RowLayout, ALongLineEditedInItsMiddleRewrapsOnlyToTheEnd) {
    // Typing at the start of a wrapped long line shifts every row after it.
    Document doc;
    Bytes line(RowLayout::kLongLine * 2, 'x');
    for (std::size_t i = 5; i < line.size(); i += 6) line[i] = ' ';
    doc.load(Bytes(line));
    RowLayout layout(doc);
    layout.set_wrap(WrapSettings{20, &kUnitWidth});
    layout.finish();
    doc.subscribe([&layout](const Change& ch) { layout.update(ch); });
    for (const char* typed : {"y", "yyyy", " ", "\xD6\xD0"}) {
        doc.replace({3, 3}, typed);
        expect_rows(layout, doc, 20.0, typed);
        doc.replace({doc.size() / 2, doc.size() / 2 + 1}, "");
        expect_rows(layout, doc, 20.0, std::string("erase after ") + typed);
    }
    // Only the rows around an edit change; the rows after it stay where they were when the
    // wrap meets the old rows again with as many rows before.
    std::mt19937 rng(3);
    int kept_after = 0;
    for (int step = 0; step < 200; ++step) {
        const std::size_t at = rng() % doc.size();
        const std::size_t removed = std::min<std::size_t>(doc.size() - at, rng() % 3);
        const Bytes typed = Bytes("x y\xD6\xD0").substr(rng() % 4, rng() % 3 + (removed == 0));
        const std::vector<PlainRow> before = shown_rows(layout);
        doc.replace({at, at + removed}, typed);
        const std::string where = "edit " + std::to_string(step);
        expect_untouched_rows_kept(before, layout, at, removed, typed.size(), where);
        if (HasFatalFailure()) return;
        kept_after += layout.touched().last.has_value();
    }
    expect_rows(layout, doc, 20.0, "after the edits");
    EXPECT_GT(kept_after, 100);
}

// Lines that cross the reads of the scan, and one line longer than a read.
Bytes many_chunks_text() {
    std::mt19937 rng(7);
    Bytes text = random_text(rng, 3 << 20);
    text.insert(text.size() / 2, Bytes(3 << 20, 'k') + "\r\n");
    return text;
}

// Wrap off and wrap on are tests of their own, so that neither runs long under the sanitizers.
TEST(RowLayout, ATextOfManyChunksScansWholeWithWrapOff) {
    Document doc;
    doc.load(many_chunks_text());
    RowLayout layout(doc);
    expect_rows(layout, doc, std::nullopt, "off");
    EXPECT_GE(layout.longest_line(), std::size_t{3} << 20);
}

TEST(RowLayout, ATextOfManyChunksScansWholeWithWrapOn) {
    Document doc;
    doc.load(many_chunks_text());
    RowLayout layout(doc);
    EXPECT_GE(layout.longest_line(), std::size_t{3} << 20);
    layout.set_wrap(WrapSettings{50, &kUnitWidth});
    EXPECT_FALSE(layout.complete());
    layout.finish();
    expect_rows(layout, doc, 50.0, "on");
}

TEST(RowLayout, ShownLinesAreMeasuredFirst) {
    Document doc;
    doc.load("aaaaaaaaaa\r\nbbbbbbbbbb\r\ncccccccccc");
    RowLayout layout(doc);
    layout.set_wrap(WrapSettings{4, &kUnitWidth});
    EXPECT_EQ(layout.row_count(), 3u);  // nothing measured yet: a row per line
    layout.measure_rows_from(1, 1);
    EXPECT_EQ(layout.row_count(), 5u);
    EXPECT_EQ(layout.row_start(2), 16u);
    EXPECT_FALSE(layout.complete());
    layout.lay_out_more(1);
    layout.finish();
    EXPECT_TRUE(layout.complete());
    EXPECT_EQ(layout.row_count(), 9u);
}

TEST(RowLayout, WrapOnAndOffAndEmptyText) {
    Document doc;
    RowLayout layout(doc);
    EXPECT_EQ(layout.row_count(), 1u);
    EXPECT_EQ(layout.row_of(0), 0u);
    doc.load("abcdef\r\n\r\nxy");
    layout.rebuild();
    expect_rows(layout, doc, std::nullopt, "off");
    layout.set_wrap(WrapSettings{2, &kUnitWidth});
    layout.finish();
    expect_rows(layout, doc, 2.0, "on");
    EXPECT_EQ(layout.line_of_row(3), 1u);
    EXPECT_EQ(layout.first_row_of_line(2), 4u);
    layout.set_wrap(std::nullopt);
    expect_rows(layout, doc, std::nullopt, "off again");
    EXPECT_EQ(layout.longest_line(), 6u);
}

}  // namespace
}  // namespace kelpo
