/*
 * Applies the same random changes to a LineRows and to a plain vector with one record per line,
 * then compares their answers after each step. The vector is the reference: totals, row offsets
 * and the next unmeasured line are recomputed from it by walking. Each change has to be made on
 * both sides before the comparison, since nothing else keeps them in step. A separate test follows
 * one line's starts through thousands of single-line edits, with row numbers that can be worked
 * out by hand.
 */
#include "editor/line_rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "unit_widths.h"

namespace kelpo {
namespace {

// The plain model: one entry per line.
struct PlainLine {
    // These defaults are what assign and replace must give a new line: one row, not measured, no
    // starts.
    std::uint32_t rows = 1;
    bool measured = false;
    std::optional<LineRows::Starts> starts;
};

// Sizes, totals and per-line values are compared for every line, the costlier lookups only at
// strides of 5, 7 and 11. A failed ASSERT leaves just this function, so a caller that wants to
// stop has to ask HasFatalFailure.
void expect_same(const LineRows& rows, const std::vector<PlainLine>& model, const std::string& where) {
    ASSERT_EQ(rows.size(), model.size()) << where;
    std::uint64_t total = 0;
    std::size_t unmeasured = 0;
    for (const PlainLine& l : model) {
        total += l.rows;
        unmeasured += !l.measured;
    }
    ASSERT_EQ(rows.total(), total) << where;
    ASSERT_EQ(rows.unmeasured(), unmeasured) << where;
    std::uint64_t before = 0;
    std::size_t next_unmeasured = model.size();
    // Going downwards, the last assignment wins, which leaves the lowest unmeasured line, or the
    // model's size when there is none.
    for (std::size_t i = model.size(); i-- > 0;)
        if (!model[i].measured) next_unmeasured = i;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(rows.rows(i), model[i].rows) << where << " line " << i;
        ASSERT_EQ(rows.measured(i), model[i].measured) << where << " line " << i;
        const LineRows::Starts* s = rows.starts(i);
        ASSERT_EQ(s != nullptr, model[i].starts.has_value()) << where << " line " << i;
        if (s) {
            ASSERT_EQ(*s, *model[i].starts) << where << " line " << i;
        }
        if (i % 7 == 0) {
            ASSERT_EQ(rows.rows_before(i), before) << where << " line " << i;
        }
        // The first and last row of a line lead back to it.
        if (i % 5 == 0) {
            ASSERT_EQ(rows.line_of_row(before), i) << where << " line " << i;
            // With 10 rows before a line of 3 rows, rows 10 and 12 must both lead to it. This
            // relies on each line having at least one row.
            ASSERT_EQ(rows.line_of_row(before + model[i].rows - 1), i) << where << " line " << i;
        }
        if (i % 11 == 0) {
            std::size_t want = i;
            while (want < model.size() && model[want].measured) ++want;
            ASSERT_EQ(rows.first_unmeasured(i), want) << where << " from " << i;
        }
        before += model[i].rows;
    }
    ASSERT_EQ(rows.rows_before(model.size()), total) << where;
    ASSERT_EQ(rows.first_unmeasured(0), next_unmeasured) << where;
    if (!model.empty()) {
        // A row past the end is answered with the last line.
        ASSERT_EQ(rows.line_of_row(total + 3), model.size() - 1) << where;
    }
}

struct RowsCase {
    const char* name;
    std::size_t lines;     // at the start
    std::size_t max_edit;  // lines removed or added by one replace
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

class LineRowsModel : public ::testing::TestWithParam<RowsCase> {};

// Random counts, starts, removals and insertions keep every answer the model's.
TEST_P(LineRowsModel, MatchesAPlainList) {
    const RowsCase& c = GetParam();
    // The fixed seed makes a failing step repeatable.
    std::mt19937 rng(5);
    LineRows rows;
    rows.assign(c.lines);
    std::vector<PlainLine> model(c.lines);
    expect_same(rows, model, "assigned");
    for (int step = 0; step < 250; ++step) {
        const std::string where = std::string(c.name) + " step " + std::to_string(step);
        // Cases 0 and 1 come up once in five each; the other three values all replace lines.
        switch (rng() % 5) {
            case 0: {  // a run of lines measured, as a batch does
                if (model.empty()) break;
                const std::size_t first = rng() % model.size();
                std::vector<std::uint32_t> counts(std::min<std::size_t>(model.size() - first, rng() % 3000));
                for (std::size_t k = 0; k < counts.size(); ++k) {
                    counts[k] = 1 + rng() % 4;
                    model[first + k].rows = counts[k];
                    model[first + k].measured = true;
                }
                // The run may be empty, and must then change nothing. Starts kept by the lines
                // survive new counts, here and in set: the model resets them only on drop_starts
                // or when a line is replaced.
                rows.set_run(first, counts);
                break;
            }
            case 1: {  // one line measured, perhaps keeping its starts
                if (model.empty()) break;
                const std::size_t line = rng() % model.size();
                const std::uint32_t n = 1 + rng() % 9;
                rows.set(line, n);
                model[line].rows = n;
                model[line].measured = true;
                if (rng() % 2) {
                    LineRows::Starts s(n);
                    for (std::size_t k = 0; k < n; ++k) s[k] = k * 10 + line;
                    rows.set_starts(line, s);
                    model[line].starts = s;
                } else if (rng() % 2) {
                    rows.drop_starts(line);
                    model[line].starts.reset();
                } else {  // a batch measured again drops what its lines kept
                    // The range given to drop_starts includes last, hence the clamp to size - 1
                    // and the <= below.
                    const std::size_t last = std::min(model.size() - 1, line + rng() % 2500);
                    rows.drop_starts(line, last);
                    for (std::size_t l = line; l <= last; ++l) model[l].starts.reset();
                }
                break;
            }
            default: {  // lines replaced: Enter, Backspace over a break, a paste, an undo
                // first may equal the size, which appends: removed is then 0.
                const std::size_t first = rng() % (model.size() + 1);
                const std::size_t removed =
                    std::min<std::size_t>(model.size() - first, rng() % (c.max_edit + 1));
                std::size_t added = rng() % (c.max_edit + 1);
                if (model.size() - removed + added == 0) added = 1;  // a text has a line
                rows.replace(first, removed, added);
                const auto at = model.begin() + static_cast<std::ptrdiff_t>(first);
                model.erase(at, at + static_cast<std::ptrdiff_t>(removed));
                // Erasing invalidates the iterator at, so the position is taken from begin again.
                model.insert(model.begin() + static_cast<std::ptrdiff_t>(first), added, PlainLine{});
                break;
            }
        }
        expect_same(rows, model, where);
        // Stops at the first step that differs, since later ones would only repeat the mismatch.
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, LineRowsModel,
                         ::testing::Values(RowsCase{"one line", 1, 2},
                                           RowsCase{"a block, line by line", 600, 2},
                                           // Edits that split blocks, empty them and join small ones.
                                           RowsCase{"many blocks, small edits", 5000, 40},
                                           RowsCase{"many blocks, pastes", 5000, 3 * LineRows::kBlockMax}),
                         testing::case_name);

TEST(LineRows, EnterAtOneLineKeepsTheStartsOfTheLinesAfterIt) {
    LineRows rows;
    rows.assign(3000);
    rows.set(2500, 3);
    rows.set_starts(2500, {0, 40, 80});
    for (int i = 0; i < 2000; ++i) rows.replace(100, 1, 2);  // Enter at line 100
    EXPECT_EQ(rows.size(), 5000u);
    ASSERT_NE(rows.starts(4500), nullptr);
    EXPECT_EQ(*rows.starts(4500), (LineRows::Starts{0, 40, 80}));
    EXPECT_EQ(rows.rows_before(4501), 4503u);
    for (int i = 0; i < 2000; ++i) rows.replace(100, 2, 1);  // Backspace over the break
    EXPECT_EQ(rows.line_of_row(2501), 2500u);
    EXPECT_EQ(rows.line_of_row(2503), 2501u);
    EXPECT_EQ(rows.starts(4500), nullptr);
}

}  // namespace
}  // namespace kelpo
