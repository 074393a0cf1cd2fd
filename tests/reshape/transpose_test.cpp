#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "random_text.h"
#include "rewrapping_editor.h"
#include "text/bytes/line_routines.h"
#include "reshape/transpose.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

using testing_text::join_rows;
using testing_text::random_rows;

const Bytes kZhong = "\xD6\xD0", kWen = "\xCE\xC4";  // 中 文

std::vector<Bytes> rows_of(const LineList& lines) {
    std::vector<Bytes> rows;
    for (RowIndex i = 0; i < lines.count(); ++i) rows.push_back(lines.get(i));
    return rows;
}

// One transpose as the menu runs it, on a fresh pair of buffers.
struct Turned {
    std::vector<Bytes> rows;
    ReshapeResult fx;
};
Turned turn(const Bytes& text, bool to_horizontal, EditorView view = {}) {
    ByteLines editor(text), txt, pop;
    const ReshapeResult fx =
        to_horizontal ? v2h_txt(editor, txt, pop, view) : h2v_txt(editor, txt, pop, view);
    return {rows_of(editor), fx};
}
std::vector<Bytes> h2v(const Bytes& text) { return turn(text, false).rows; }
std::vector<Bytes> v2h(const Bytes& text) { return turn(text, true).rows; }
Bytes joined(const std::vector<Bytes>& rows) { return join_rows(rows, true); }

TEST(Transpose, TurnsTheCellGridBothWays) {
    struct Case {
        const char* name;
        Bytes in;
        std::vector<Bytes> vertical;
        std::vector<Bytes> back;  // v2h of vertical
    } cases[] = {
        // The missing cell of the short row gave two spaces, trimmed away.
        {"zhongwen_ab", kZhong + kWen + "\r\nab", {kZhong + "ab", kWen}, {kZhong + kWen, "ab"}},
        {"nihao",
         "\xC4\xE3\xBA\xC3\xA1\xA3",
         {"\xC4\xE3", "\xBA\xC3", "\xA9\x71"},  // 你 好 ﹒
         {"\xC4\xE3\xBA\xC3\xA1\xA3"}},
        {"note_in_brackets",
         "\xA3\xA8\xD7\xA2\xA3\xA9",  // （注）
         {"\xA6\xE0", "\xD7\xA2", "\xA6\xE1"},
         {"\xA1\xB2\xD7\xA2\xA1\xB3"}},  // 〔注〕
        {"empty_row_between", "ab\r\n\r\ncd", {"ab  cd"}, {"ab", " ", "cd"}},
        // a中 takes part as "a " and 中.
        {"aligned_by_normalisation", "a" + kZhong, {"a", kZhong}, {"a " + kZhong}},
        // A tab becomes spaces first; their cells turn into rows of one space.
        {"tab", "a\tb", {"a", " ", " ", " ", "b"}, {"a       b"}},
        {"blank_row_at_the_end_goes", "ab\r\n  \r\n", {"ab"}, {"ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto vertical = h2v(c.in);
        EXPECT_EQ(vertical, c.vertical);
        EXPECT_EQ(v2h(joined(vertical)), c.back);
    }
}

TEST(Transpose, GivesOneRowPerColumnOfTheWidestRowEachEndingInABreak) {
    ByteLines editor("abcdef\r\nx"), txt, pop;
    h2v_txt(editor, txt, pop, {});
    EXPECT_EQ(editor.text(), "abx\r\ncd\r\nef\r\n");
}

TEST(Transpose, EmptyOrAllEmptyRowsGiveAnEmptyEditor) {
    for (const Bytes text : {"", "\r\n", "\r\n\r\n\r\n"}) {
        ByteLines editor(text), txt, pop;
        const auto before = editor.change_count();
        const ReshapeResult fx = h2v_txt(editor, txt, pop, {688, true});
        EXPECT_EQ(editor.text(), "");
        EXPECT_NE(editor.change_count(), before);  // the clear counts as a change
        EXPECT_FALSE(fx.refused);
        EXPECT_FALSE(fx.word_wrap_off);
    }
}

TEST(Transpose, MarksTheTurnAndRefreshesTheBackup) {
    ByteLines editor("ab\r\ncd\r\n"), txt("old"), pop("junk");
    ReshapeResult fx = h2v_txt(editor, txt, pop, {});
    EXPECT_EQ(fx.mark, ReshapeMark::turned_vertical);
    EXPECT_EQ(txt.text(), "ab\r\ncd\r\n");
    EXPECT_EQ(pop.text(), "");
    fx = v2h_txt(editor, txt, pop, {});
    EXPECT_EQ(fx.mark, ReshapeMark::turned_horizontal);
    EXPECT_EQ(txt.text(), "abcd\r\n");  // the vertical text, one column
    EXPECT_EQ(editor.text(), "ab\r\ncd\r\n");
}

TEST(Transpose, Accepts256RowsAndRefuses257LeavingTheRowsAlone) {
    for (const int n : {256, 257}) {
        SCOPED_TRACE(n);
        Bytes text;
        for (int i = 0; i < n; ++i) text += "x\t\r\n";
        ByteLines editor(text), txt, pop("junk");
        const auto before = editor.change_count();
        const ReshapeResult fx = h2v_txt(editor, txt, pop, {688, true});
        EXPECT_EQ(fx.mark, ReshapeMark::turned_vertical);  // refused or not
        EXPECT_EQ(txt.text(), text);                       // refreshed before the check
        EXPECT_EQ(pop.text(), "");
        if (n == 256) {
            EXPECT_FALSE(fx.refused);
            EXPECT_EQ(editor.count(), 4);  // "x" and a tab: eight bytes, four cells
        } else {
            EXPECT_TRUE(fx.refused);
            EXPECT_FALSE(fx.word_wrap_off);
            EXPECT_EQ(editor.text(), text);
            EXPECT_EQ(editor.change_count(), before);
        }
    }
}

TEST(TurnWrapLimit, IsWidthOverEightLessFourRoundedHalfToEven) {
    struct Case {
        int width;
        std::int64_t limit;
    } cases[] = {{688, 82}, {36, 0}, {44, 2},   {52, 2},   {60, 4},
                 {32, 0},   {0, -4}, {691, 82}, {692, 82}, {693, 83}};
    for (const auto& c : cases) EXPECT_EQ(turn_wrap_limit(c.width), c.limit) << c.width;
}

TEST(Transpose, TurnsWordWrapOffOnlyForARowPastTheLimitWhileWrapIsOn) {
    struct Case {
        int rows;
        bool word_wrap;
        bool off;
    } cases[] = {{42, true, true}, {41, true, false}, {42, false, false}, {200, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        Bytes text;
        for (int i = 0; i < c.rows; ++i) text += kZhong + "\r\n";
        const Turned t = turn(text, false, {688, c.word_wrap});
        ASSERT_EQ(t.rows.size(), 1u);
        EXPECT_EQ(t.rows[0].size(), 2u * c.rows);
        EXPECT_EQ(t.fx.word_wrap_off, c.off);
    }
}

// The transpose written the plain way: every column built in full, then converted and
// trimmed. The library skips blank tails; this pins it to the plain result.
std::vector<Bytes> plain_transpose(std::vector<Bytes> rows, TurnMode mode) {
    std::size_t widest = 1;
    for (Bytes& r : rows) {
        r = pad_wide(expand_tabs(r));
        widest = std::max(widest, r.size());
    }
    std::vector<Bytes> out;
    for (std::size_t k = 0; k < widest / 2; ++k) {
        Bytes line;
        for (const Bytes& r : rows) {
            if (2 * k >= r.size()) line += "  ";
            else line += r.substr(2 * k, 2);
        }
        out.push_back(trim_right_space(turn_marks(line, mode)));
    }
    return out;
}

TEST(Transpose, MatchesThePlainTransposeOnRandomText) {
    std::mt19937 rng(20261220);
    for (int round = 0; round < 400; ++round) {
        const auto rows = random_rows(rng, 12, 14);
        const Bytes text = join_rows(rows, round % 2 == 0);
        const ByteLines counted(text);
        std::vector<Bytes> in = rows_of(counted);
        for (const bool to_horizontal : {false, true}) {
            const TurnMode mode = to_horizontal ? TurnMode::to_horizontal : TurnMode::to_vertical;
            ASSERT_EQ(turn(text, to_horizontal).rows, plain_transpose(in, mode)) << text;
        }
    }
}

// h2v then v2h gives each normalised row back with both tables applied and its trailing
// spaces trimmed; a blank row becomes one space, and blank rows after the last row with
// text do not come back (one space remains when no row has text).
std::vector<Bytes> expected_round_trip(const std::vector<Bytes>& in) {
    std::vector<Bytes> norm;
    std::size_t filled = 0;
    bool any_bytes = false;
    for (const Bytes& r : in) {
        norm.push_back(pad_wide(expand_tabs(r)));
        any_bytes = any_bytes || !norm.back().empty();
        if (norm.back().find_first_not_of(' ') != Bytes::npos) filled = norm.size();
    }
    if (!any_bytes) return {};
    std::vector<Bytes> out;
    for (std::size_t i = 0; i < std::max<std::size_t>(filled, 1); ++i) {
        Bytes r =
            trim_right_space(turn_marks(turn_marks(norm[i], TurnMode::to_vertical), TurnMode::to_horizontal));
        out.push_back(r.empty() ? " " : r);
    }
    return out;
}

TEST(Transpose, ThereAndBackGivesTheNormalisedRowsOnRandomText) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        const auto rows = random_rows(rng, 16, 20);
        const Bytes text = join_rows(rows, round % 3 == 0);
        const std::vector<Bytes> in = rows_of(ByteLines(text));
        const auto vertical = h2v(text);
        ASSERT_LE(vertical.size(), 256u);
        ASSERT_EQ(v2h(joined(vertical)), expected_round_trip(in)) << text;
    }
}

TEST(Transpose, TakesEveryRowEvenWhereNormalisingWouldReWrapThem) {
    // Tabs make every row grow past the width of 6 bytes.
    const Bytes text = "a\tb\r\nc\td\r\n" + kZhong + "\te\r\nlast\tf\r\n";
    {
        testing_text::RewrappingEditor probe(text, 6);
        sourcememo_max_wide(probe);
        ASSERT_GT(probe.count(), 4);  // the hazard: in place, the rows would multiply
    }
    for (const bool to_horizontal : {false, true}) {
        testing_text::RewrappingEditor editor(text, 6);
        ByteLines plain(text), txt, pop;
        to_horizontal ? v2h_txt(editor, txt, pop, {}) : h2v_txt(editor, txt, pop, {});
        to_horizontal ? v2h_txt(plain, txt, pop, {}) : h2v_txt(plain, txt, pop, {});
        EXPECT_EQ(editor.text(), plain.text());
    }
    // Every row reached the result: the first column holds the first cell of all four.
    EXPECT_EQ(h2v(text)[0], "a c " + kZhong + "la");
    EXPECT_EQ(h2v(text).back(), "b d e f");
}

TEST(Transpose, KeepsWideRowsWhole) {
    const Bytes row(100000, 'x');
    Bytes text;
    for (int i = 0; i < 256; ++i) text += row + "\r\n";
    ByteLines editor(text), txt, pop;
    h2v_txt(editor, txt, pop, {});
    EXPECT_EQ(editor.count(), 50000);
    EXPECT_EQ(editor.get(49999), Bytes(512, 'x'));
}

}  // namespace
}  // namespace kelpo
