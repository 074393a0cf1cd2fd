/*
 * Checks the copies made between the editor, its backup and the scratch rows, and that a second
 * restore_special undoes the swap of the first apart from a break gained by an unbroken last row.
 */
#include <gtest/gtest.h>

#include "special/work_buffers.h"
#include "text/byte_lines.h"

namespace kelpo {
namespace {

// The last row, b, has no break in the editor but gets one in the copy, and the old text of txt is
// gone.
TEST(BackupTxt, CopiesRowsEachEndingInABreak) {
    ByteLines editor("a\r\n\r\nb");
    ByteLines txt("old");
    backup_txt(editor, txt);
    EXPECT_EQ(txt.text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(editor.text(), "a\r\n\r\nb");
}

TEST(SourceMemoCopyback, ReplacesTheEditorAndKeepsTheScratch) {
    ByteLines editor("x");
    ByteLines pop("1\r\n2\r\n");
    source_memo_copyback(editor, pop);
    EXPECT_EQ(editor.text(), "1\r\n2\r\n");
    EXPECT_EQ(pop.text(), "1\r\n2\r\n");
}

TEST(RestoreSpecial, SwapsEditorAndBackupAndEmptiesTheScratch) {
    ByteLines editor("now\r\n");
    ByteLines txt("before\r\n");
    ByteLines pop("junk");
    restore_special(editor, txt, pop);
    EXPECT_EQ(editor.text(), "before\r\n");
    EXPECT_EQ(txt.text(), "now\r\n");
    EXPECT_EQ(pop.text(), "");
}

// Both texts end in a break here, so writing each row with one changes nothing and the round trip
// is exact.
TEST(RestoreSpecial, TwiceGivesBackBothSides) {
    ByteLines editor("one\r\ntwo\r\n");
    ByteLines txt("three\r\n");
    ByteLines pop;
    restore_special(editor, txt, pop);
    restore_special(editor, txt, pop);
    EXPECT_EQ(editor.text(), "one\r\ntwo\r\n");
    EXPECT_EQ(txt.text(), "three\r\n");
}

TEST(RestoreSpecial, FromAnEmptyBackupEmptiesTheEditorAndASecondBringsItBack) {
    ByteLines editor("typed\r\ntext");
    ByteLines txt;
    ByteLines pop;
    restore_special(editor, txt, pop);
    EXPECT_EQ(editor.text(), "");
    EXPECT_EQ(editor.count(), 0);
    restore_special(editor, txt, pop);
    // Rows come back one by one, so the last row gains its break.
    EXPECT_EQ(editor.text(), "typed\r\ntext\r\n");
}

TEST(RestoreSpecial, KeepsLongRowsWhole) {
    const Bytes row(10000, 'w');
    ByteLines editor(row);
    ByteLines txt;
    ByteLines pop;
    restore_special(editor, txt, pop);
    restore_special(editor, txt, pop);
    // get leaves out the break that the round trip adds, so the row compares equal to its 10000
    // bytes.
    EXPECT_EQ(editor.get(0), row);
}

}  // namespace
}  // namespace kelpo
