/*
 * Exercises the copies between an editor, its backup and a scratch list. backup_txt fills the
 * backup from the editor, source_memo_copyback fills the editor from the scratch, and
 * restore_backup trades editor and backup and leaves the scratch empty. backup_txt is run both on
 * ByteLines and on a wrapper of another type, and the two results must agree. Several expectations
 * turn on the last row, which gains a line break when rows are copied one by one.
 */
#include <gtest/gtest.h>

#include "display_rows.h"
#include "text/bytes/work_buffers.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

TEST(BackupTxt, CopiesRowsEachEndingInABreak) {
    ByteLines editor("a\r\n\r\nb");
    ByteLines txt("old");
    backup_txt(editor, txt);
    EXPECT_EQ(txt.text(), "a\r\n\r\nb\r\n");
    EXPECT_EQ(editor.text(), "a\r\n\r\nb");
}

// A list that is no ByteLines, so copies go row by row.
class PlainList final : public LineList {
public:
    // Takes its list by value, so PlainList(from) works on a copy and the source stays as it was
    // for the next comparison.
    explicit PlainList(ByteLines lines = {}) : m_lines(std::move(lines)) {}
    RowIndex count() const override { return m_lines.count(); }
    Bytes get(RowIndex i) const override { return m_lines.get(i); }
    void put(RowIndex i, BytesView s) override { m_lines.put(i, s); }
    void insert(RowIndex i, BytesView s) override { m_lines.insert(i, s); }
    void remove(RowIndex i) override { m_lines.remove(i); }
    void clear() override { m_lines.clear(); }
    Bytes text() const override { return m_lines.text(); }
    void set_text(BytesView s) override { m_lines.set_text(s); }
    bool soft_break(RowIndex i) const override { return m_lines.soft_break(i); }
    // A named rvalue reference is an lvalue, so the rows must be moved again to reach the inner
    // list's Bytes&& parameter.
    void take_rows(Bytes&& s, const SoftBreaks& soft) override { m_lines.take_rows(std::move(s), soft); }
    const ByteLines& lines() const { return m_lines; }

private:
    ByteLines m_lines;
};

// Between two ByteLines the backup is a copy of the list; it gives what the row-by-row copy
// gives, whatever state the list is in (soft breaks, edited rows, no final break).
TEST(BackupTxt, ByteLinesCopyAgreesWithTheCopyRowByRow) {
    using testing_rows::display_rows;
    using testing_rows::shown;
    std::vector<ByteLines> lists = {ByteLines(),
                                    ByteLines("a"),
                                    ByteLines("a\r\n"),
                                    ByteLines("\r\n\r\n"),
                                    display_rows("ab~cd\r\nef"),
                                    display_rows("ab~cd~"),
                                    display_rows("ab~")};
    // Four rows, so index 3 is "gh", the soft half of the last line.
    ByteLines edited = display_rows("ab~cd\r\nef~gh");
    edited.remove(3);  // "ef" keeps its soft flag while it is the last row
    edited.put(0, "XYZ");
    lists.push_back(edited);
    ByteLines grown("one\r\ntwo");
    grown.insert(1, "mid");
    grown.add("end");
    lists.push_back(grown);
    for (const ByteLines& from : lists) {
        // Both targets start with the same old row, so a copy that left it behind on one side only
        // would show up as a difference.
        ByteLines fast("old");
        backup_txt(from, fast);
        PlainList slow(ByteLines("old"));
        // Source and target are both wrapped, so neither side is a ByteLines.
        backup_txt(PlainList(from), slow);
        EXPECT_EQ(shown(fast), shown(slow.lines())) << shown(from);
        EXPECT_EQ(fast.text_at_breaks(), slow.lines().text_at_breaks()) << shown(from);
        EXPECT_EQ(fast.count(), slow.count()) << shown(from);
        EXPECT_GT(fast.change_count(), 0u);
    }
}

TEST(SourceMemoCopyback, ReplacesTheEditorAndKeepsTheScratch) {
    ByteLines editor("x");
    ByteLines pop("1\r\n2\r\n");
    source_memo_copyback(editor, pop);
    EXPECT_EQ(editor.text(), "1\r\n2\r\n");
    EXPECT_EQ(pop.text(), "1\r\n2\r\n");
}

TEST(RestoreBackup, SwapsEditorAndBackupAndEmptiesTheScratch) {
    ByteLines editor("now\r\n");
    ByteLines txt("before\r\n");
    ByteLines pop("junk");
    restore_backup(editor, txt, pop);
    EXPECT_EQ(editor.text(), "before\r\n");
    EXPECT_EQ(txt.text(), "now\r\n");
    EXPECT_EQ(pop.text(), "");
}

// The first call leaves "three" in the editor and the two rows in the backup; the second trades
// them back. Both texts end in a break already, so they return byte for byte.
TEST(RestoreBackup, TwiceGivesBackBothSides) {
    ByteLines editor("one\r\ntwo\r\n");
    ByteLines txt("three\r\n");
    ByteLines pop;
    restore_backup(editor, txt, pop);
    restore_backup(editor, txt, pop);
    EXPECT_EQ(editor.text(), "one\r\ntwo\r\n");
    EXPECT_EQ(txt.text(), "three\r\n");
}

TEST(RestoreBackup, FromAnEmptyBackupEmptiesTheEditorAndASecondBringsItBack) {
    ByteLines editor("typed\r\ntext");
    ByteLines txt;
    ByteLines pop;
    restore_backup(editor, txt, pop);
    EXPECT_EQ(editor.text(), "");
    // An empty backup gives no rows at all, not one empty row.
    EXPECT_EQ(editor.count(), 0);
    restore_backup(editor, txt, pop);
    // Rows come back one by one, so the last row gains its break.
    EXPECT_EQ(editor.text(), "typed\r\ntext\r\n");
}

TEST(RestoreBackup, KeepsLongRowsWhole) {
    const Bytes row(10000, 'w');
    ByteLines editor(row);
    ByteLines txt;
    ByteLines pop;
    restore_backup(editor, txt, pop);
    restore_backup(editor, txt, pop);
    // Compares the row and not the whole text, which has gained a final break on the way.
    EXPECT_EQ(editor.get(0), row);
}

}  // namespace
}  // namespace kelpo
