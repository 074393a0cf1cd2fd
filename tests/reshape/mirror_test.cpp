/*
 * Checks the left-right mirroring of text that is treated as rows of two-byte cells. Single cells
 * go through mirror_mark and are compared with a table kept here; whole texts go through mirrored,
 * which loads an editor, runs mirror_txt on it and returns the new text. Fixed cases pin the
 * visible rules, while random texts are compared with two slow models: plain_mirror for one pass
 * and expected_twice for two. The random generators have fixed seeds, so a failing text comes up
 * again on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "random_text.h"
#include "rewrapping_editor.h"
#include "text/bytes/line_routines.h"
#include "reshape/mirror.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

using testing_text::join_rows;
using testing_text::random_rows;

// One rule of the table: each of the cells turns into becomes. The rule runs one way, so several
// cells may share a result.
struct Entry {
    std::vector<Bytes> cells;
    Bytes becomes;
};

// The order of entries and of the cells within them matters, as a test below compares them by
// index. A single-byte mark fills a cell together with a space on either side. Most turn into a
// double-byte mark, but square brackets stay single-byte and move the space to the other side.
const std::vector<Entry> kMirror = {
    {{"\xA1\xB7"}, "\xA1\xB6"},
    {{"\xA1\xB6"}, "\xA1\xB7"},
    {{"\xA1\xAF", "' "}, "\xA1\xAE"},
    {{"\xA1\xAE", " '"}, "\xA1\xAF"},
    {{"\xA1\xB0", " \""}, "\xA1\xB1"},
    {{"\xA1\xB1", "\" "}, "\xA1\xB0"},
    {{"\xA1\xB4", "< ", " <"}, "\xA1\xB5"},
    {{"\xA1\xB5", "> ", " >"}, "\xA1\xB4"},
    {{"\xA3\xA8", "\xA9\x76", "( ", " ("}, "\xA3\xA9"},
    {{"\xA3\xA9", "\xA9\x77", ") ", " )"}, "\xA3\xA8"},
    {{"\xA3\xFB", "{ ", " {"}, "\xA3\xFD"},
    {{"\xA3\xFD", "} ", " }"}, "\xA3\xFB"},
    {{"\xA1\xBE"}, "\xA1\xBF"},
    {{"\xA1\xBF"}, "\xA1\xBE"},
    {{" [", "[ "}, "] "},
    {{" ]", "] "}, " ["},
};

TEST(MirrorMark, EveryListedCellBecomesItsReplacement) {
    for (const Entry& e : kMirror)
        for (const Bytes& cell : e.cells) EXPECT_EQ(mirror_mark(cell), e.becomes) << cell;
}

TEST(MirrorMark, HoldsTheEntriesInTheirOrderWithEveryAlternative) {
    const auto entries = mirror_mark_entries();
    ASSERT_EQ(entries.size(), kMirror.size());
    std::set<Bytes> seen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::vector<Bytes> cells;
        // Empty cells in an entry stand for no alternative and are skipped before the lists are
        // compared.
        for (const BytesView c : entries[i].cells)
            if (!c.empty()) cells.emplace_back(c);
        EXPECT_EQ(cells, kMirror[i].cells) << "entry " << i + 1;
        EXPECT_EQ(entries[i].becomes, kMirror[i].becomes) << "entry " << i + 1;
        // A cell listed twice would make its result depend on which entry is met first.
        for (const Bytes& c : cells) EXPECT_TRUE(seen.insert(c).second) << c;
    }
}

TEST(MirrorMark, LeavesCellsListedNowhere) {
    // Two marks in one cell, lone half cells and the empty cell all come back unchanged.
    const Bytes other[] = {"\xD6\xD0", "ab",       "  ", "()", "[]", "\"'", "\xA1\xB2",
                           "\xA6\xE0", "\xA1\xA1", "(",  "[",  " ",  ""};
    for (const Bytes& cell : other) EXPECT_EQ(mirror_mark(cell), cell) << cell;
}

Bytes mirrored(const Bytes& text) {
    ByteLines editor(text), txt;
    mirror_txt(editor, txt);
    return editor.text();
}

// In the first case the widest row has 6 bytes, so "ab" moves behind four spaces. In "[ ] x" the
// cells "[ ", "] " and "x " come back as "x ", " [" and "] ", and trimming the end gives "x  []".
TEST(MirrorTxt, ReversesCellsAndRightAlignsToTheWidestRow) {
    struct Case {
        const char* name;
        Bytes in, out;
    } cases[] = {
        {"short_row_gets_leading_spaces", "ab\r\n\xD6\xD0\xCE\xC4\xD7\xD6",
         "    ab\r\n\xD7\xD6\xCE\xC4\xD6\xD0"},  // 中文字 -> 字文中
        {"book_title_marks", "\xA1\xB6\xCA\xE9\xA1\xB7", "\xA1\xB6\xCA\xE9\xA1\xB7"},  // 《书》
        {"single_byte_bracket_becomes_double", "( ab", "ab\xA3\xA9"},
        {"pairs_keep_their_order", "abcd", "cdab"},
        {"empty_row_becomes_a_space", "a\r\n\r\nb\r\n", "a\r\n \r\nb\r\n"},
        {"tab_expanded_first", "a\tb", "b       a"},
        {"square_brackets_stay_single_byte", "[ ] x", "x  []"},
        {"final_break_kept_or_not", "ab\r\ncd", "ab\r\ncd"},
        {"all_rows_empty_stay_empty", "\r\n\r\n", "\r\n\r\n"},
        {"aligned_by_normalisation", "a\xD6\xD0",
         "\xD6\xD0"
         "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(mirrored(c.in), c.out) << c.name;
}

TEST(MirrorTxt, RefreshesTheBackupSetsNoMarkAndLeavesAnEmptyEditorAlone) {
    ByteLines editor, txt("old");
    const ReshapeResult fx = mirror_txt(editor, txt);
    EXPECT_EQ(fx.mark, ReshapeMark::none);
    EXPECT_FALSE(fx.refused);
    // The backup is refreshed even for an empty editor, so the old text is gone, while the editor
    // itself counts no change.
    EXPECT_EQ(txt.text(), "");
    EXPECT_EQ(editor.change_count(), 0u);

    ByteLines one("ab"), backup;
    const auto before = one.change_count();
    mirror_txt(one, backup);
    EXPECT_EQ(backup.text(), "ab\r\n");
    EXPECT_NE(one.change_count(), before);  // every row was put back
}

std::vector<Bytes> cells_of(BytesView row) {
    std::vector<Bytes> cells;
    for (std::size_t p = 0; p < row.size(); p += 2) cells.emplace_back(row.substr(p, 2));
    return cells;
}

// The mirror written the plain way: every row built across all columns, then trimmed.
std::vector<Bytes> plain_mirror(std::vector<Bytes> rows) {
    // Starting at 1 gives 1 / 2 = 0 columns when all rows are empty, so they stay empty. With one
    // wider row, an empty row is built from blanks and trimmed to a single space.
    std::size_t widest = 1;
    for (Bytes& r : rows) {
        r = pad_wide(expand_tabs(r));
        widest = std::max(widest, r.size());
    }
    for (Bytes& r : rows) {
        Bytes out;
        // Columns run from the last to the first, and p is the 1-based position of a column's
        // first byte. With a widest row of 6, p is 5, 3, 1; for "ab" the first two lie past its
        // end and give blanks, which is what aligns it to the right.
        for (std::size_t j = widest / 2; j >= 1; --j) {
            const std::size_t p = 2 * j - 1;
            out += p > r.size() ? Bytes("  ") : Bytes(mirror_mark(r.substr(p - 1, 2)));
        }
        r = trim_right_space(out);
    }
    return rows;
}

std::vector<Bytes> counted_rows(const Bytes& text) {
    const ByteLines lines(text);
    std::vector<Bytes> rows;
    for (RowIndex i = 0; i < lines.count(); ++i) rows.push_back(lines.get(i));
    return rows;
}

TEST(MirrorTxt, MatchesThePlainMirrorOnRandomText) {
    std::mt19937 rng(11);
    for (int round = 0; round < 400; ++round) {
        const Bytes text = join_rows(random_rows(rng, 12, 16), round % 2 == 0);
        ASSERT_EQ(counted_rows(mirrored(text)), plain_mirror(counted_rows(text))) << text;
    }
}

// True for an empty string as well, which expected_twice relies on for empty rows.
bool blank(BytesView s) { return s.find_first_not_of(' ') == BytesView::npos; }

// Mirror twice gives the normalised rows with mirror_mark applied twice to every cell and
// trailing spaces trimmed; blank rows become one space (unless every row is empty), and
// blank cells that begin every row with text are lost, since the first mirror trims them
// and the second aligns to the narrower result.
std::vector<Bytes> expected_twice(const std::vector<Bytes>& in) {
    std::vector<Bytes> norm;
    bool any_bytes = false;
    std::size_t common_lead = SIZE_MAX;
    for (const Bytes& r : in) {
        norm.push_back(pad_wide(expand_tabs(r)));
        any_bytes = any_bytes || !norm.back().empty();
        // Besides being no measure of the lead, a blank row would never end the loop below: it
        // would run past the row, where substr throws.
        if (blank(norm.back())) continue;
        std::size_t lead = 0;
        while (blank(norm.back().substr(2 * lead, 2))) ++lead;
        common_lead = std::min(common_lead, lead);
    }
    if (!any_bytes) return norm;
    for (Bytes& r : norm) {
        if (blank(r)) {
            r = " ";
            continue;
        }
        Bytes twice;
        const auto cells = cells_of(r);
        // Skips the blank cells shared by all rows with text. For "  ab" and "    cd" the leads
        // are 1 and 2, so one cell is dropped and the rows become "ab" and "  cd".
        for (std::size_t k = common_lead; k < cells.size(); ++k) twice += mirror_mark(mirror_mark(cells[k]));
        r = trim_right_space(twice);
    }
    return norm;
}

TEST(MirrorTxt, TwiceGivesTheNormalisedRowsBackOnRandomText) {
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        const Bytes text = join_rows(random_rows(rng, 12, 16), round % 2 == 0);
        const Bytes twice = mirrored(mirrored(text));
        ASSERT_EQ(counted_rows(twice), expected_twice(counted_rows(text))) << text;
        // The row structure stays: same count, same final break.
        ASSERT_EQ(ByteLines(twice).count(), ByteLines(text).count());
    }
}

TEST(MirrorTxt, TwiceSwapsTheAsymmetricCellsAsDocumented) {
    // The double quote cell becomes \xA1\xB0 and then \xA1\xB1, not a single-byte quote again: two
    // passes restore the order of the cells but not their bytes.
    EXPECT_EQ(mirrored(mirrored("( \" ) ' ")), "\xA3\xA8\xA1\xB1\xA3\xA9\xA1\xAF");
    EXPECT_EQ(mirrored(mirrored("[  ]")), " []");  // "[ " and " ]" come back as " [" and "] "
}

TEST(MirrorTxt, TakesEveryRowEvenWhereNormalisingWouldReWrapThem) {
    const Bytes text = "a\tb\r\nc\td\r\nlast\tf\r\n";
    testing_text::RewrappingEditor editor(text, 6);
    ByteLines txt;
    mirror_txt(editor, txt);
    EXPECT_EQ(editor.text(), mirrored(text));
    // "last" is the cells "la" and "st", so it comes back as "stla"; the other blanks are the
    // expanded tab.
    EXPECT_EQ(editor.text(), "b       a\r\nd       c\r\nf     stla\r\n");
}

}  // namespace
}  // namespace kelpo
