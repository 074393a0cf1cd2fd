#include <gtest/gtest.h>

#include <functional>

#include "display_rows.h"
#include "reshape/mirror.h"
#include "reshape/spacing.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

using Command = std::function<ReshapeResult(LineList&, LineList&)>;

struct Case {
    const char* name;
    Bytes in, out;
    bool changes;  // whether any row was put, inserted or removed
};

void check(const Command& command, const Case& c, ReshapeMark mark) {
    SCOPED_TRACE(c.name);
    ByteLines editor(c.in), txt("old backup");
    const auto before = editor.change_count();
    const ReshapeResult fx = command(editor, txt);
    EXPECT_EQ(editor.text(), c.out);
    EXPECT_EQ(editor.change_count() != before, c.changes);
    // The backup holds the rows as they were, each ending in a break.
    Bytes backup;
    const ByteLines rows(c.in);
    for (RowIndex i = 0; i < rows.count(); ++i) backup += rows.get(i) + "\r\n";
    EXPECT_EQ(txt.text(), backup);
    EXPECT_EQ(fx.mark, mark);
    EXPECT_FALSE(fx.refused);
    EXPECT_FALSE(fx.word_wrap_off);
}

TEST(AddEmptyLines, PutsOneEmptyRowBetweenEveryTwo) {
    const Case cases[] = {
        {"three_become_five", "a\r\nb\r\nc", "a\r\n\r\nb\r\n\r\nc", true},
        {"final_break_kept", "a\r\nb\r\n", "a\r\n\r\nb\r\n", true},
        {"empty_rows_count_too", "a\r\n\r\nb", "a\r\n\r\n\r\n\r\nb", true},
        {"single_row_unchanged", "a\r\n", "a\r\n", false},
        {"empty_editor_unchanged", "", "", false},
    };
    for (const auto& c : cases) check(add_empty_lines, c, ReshapeMark::lines_added);
}

TEST(AddEmptyColumns, PutsTwoSpacesAfterEveryCell) {
    const Case cases[] = {
        {"double_byte", "\xD6\xD0\xCE\xC4", "\xD6\xD0  \xCE\xC4  ", true},
        {"odd_row_padded_first", "abc", "ab  c   ", true},
        {"aligned_first", "a\xD6\xD0", "a   \xD6\xD0  ", true},
        {"tab_stays_in_its_cell", "\tx", "\tx  ", true},
        {"empty_row_stays_empty", "ab\r\n\r\ncd\r\n", "ab  \r\n\r\ncd  \r\n", true},
        {"nothing_is_trimmed", "a ", "a   ", true},
        {"empty_editor", "", "", false},
    };
    for (const auto& c : cases) check(add_empty_columns, c, ReshapeMark::columns_added);
}

TEST(RemoveEmptyLines, DropsRowsOfSpacesTabsAndCarriageReturns) {
    const Case cases[] = {
        {"mixed_blanks", "a\r\n \t\r\r\n\r\n\t\r\nb\r\n", "a\r\nb\r\n", true},
        {"full_width_space_stays", "\xA1\xA1\r\n \r\n", "\xA1\xA1\r\n", true},
        // A removed last row leaves the break before it.
        {"blank_last_row_without_break", "a\r\n  ", "a\r\n", true},
        {"blank_first_row", "\r\na", "a", true},
        {"all_blank", " \r\n\t\r\n", "", true},
        {"single_blank_row", " ", "", true},
        {"nothing_blank", "a\r\nb", "a\r\nb", false},
        {"empty_editor", "", "", false},
        {"only_a_final_break", "\r\n", "", true},
    };
    for (const auto& c : cases) check(remove_empty_lines, c, ReshapeMark::lines_removed);
}

TEST(RemoveSpaces, DropsEverySpaceAndTabAndKeepsTheRows) {
    const Case cases[] = {
        {"spaces_and_tab", "a b\tc", "abc", true},
        {"blank_row_becomes_empty", "x\r\n   \r\ny", "x\r\n\r\ny", true},
        {"full_width_space_stays", "\xA1\xA1 a",
         "\xA1\xA1"
         "a",
         true},
        {"carriage_return_stays", "a\r b", "a\rb", true},
        {"nothing_to_remove_still_puts", "ab", "ab", true},
        {"empty_editor", "", "", false},
    };
    for (const auto& c : cases) check(remove_spaces, c, ReshapeMark::spaces_removed);
}

// Rows as a wrapping editor shows them: adding empty rows splits a paragraph where it wraps.
TEST(AddEmptyLines, SplitsWrappedParagraphsAtTheirDisplayRows) {
    ByteLines display_rows("first part of a para\r\ngraph\r\nnext\r\n");
    ByteLines txt;
    add_empty_lines(display_rows, txt);
    EXPECT_EQ(display_rows.text(), "first part of a para\r\n\r\ngraph\r\n\r\nnext\r\n");
}

// Display rows of a wrapping editor ("~" a soft break): every kept row keeps its own break,
// so a wrapped line stays one line; a row a command inserts ends in CR LF.
TEST(Spacing, KeepEachRowsBreakOnDisplayRows) {
    using testing_rows::display_rows;
    using testing_rows::shown;
    struct DisplayCase {
        const char* name;
        Command command;
        Bytes in, out;  // in the notation of display_rows
    } cases[] = {
        {"remove_spaces", remove_spaces, "a b~c d\r\ne f~g\r\n", "ab~cd\r\nef~g\r\n"},
        {"add_columns", add_empty_columns, "ab~cd\r\nef", "ab  ~cd  \r\nef  "},
        {"remove_lines", remove_empty_lines, "ab~  ~cd\r\n\r\nef~\t", "ab~cd\r\nef~"},
        {"remove_lines_after_a_soft_row", remove_empty_lines, "ab~ \r\ncd", "ab~cd"},
        // 加空行 splits a wrapped line: the inserted row ends in CR LF.
        {"add_lines", add_empty_lines, "ab~cd\r\nef\r\n", "ab~\r\ncd\r\n\r\nef\r\n"},
        // The mirror builds the whole text anew, from hard lines.
        {"mirror", mirror_txt, "ab~c", "ab\r\nc"},
    };
    for (const auto& c : cases) {
        ByteLines editor = display_rows(c.in), txt;
        c.command(editor, txt);
        EXPECT_EQ(shown(editor), c.out) << c.name;
        // The backup keeps the breaks too, so a restore joins the wrapped lines again.
        ByteLines pop;
        restore_backup(editor, txt, pop);
        Bytes expect_back = c.in;
        if (ByteLines(c.in).count() > 0 && !ByteLines(c.in).ends_with_break()) expect_back += kCrLf;
        EXPECT_EQ(shown(editor), expect_back) << c.name;
    }
}

TEST(Spacing, HandlesManyRows) {
    Bytes text;
    for (int i = 0; i < 300000; ++i) text += (i % 3 == 0) ? " \t\r\n" : "a b\r\n";
    ByteLines editor(text), txt;
    remove_empty_lines(editor, txt);
    EXPECT_EQ(editor.count(), 200000);
    add_empty_lines(editor, txt);
    EXPECT_EQ(editor.count(), 2 * 200000 - 1);
    remove_spaces(editor, txt);
    EXPECT_EQ(editor.get(0), "ab");
}

}  // namespace
}  // namespace kelpo
