/*
 * Checks the routines that fit rows to fixed columns, where a plain byte takes one column and a
 * double-byte character two. Three of them map one row to a new one. sourcememo_max_wide instead
 * changes a ByteLines in place and returns its widest row in bytes.
 */
#include <gtest/gtest.h>

#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"

namespace kelpo {
namespace {

struct Case {
    Bytes in, out;
};

// A tab always adds at least one space: after eight characters it adds eight more.
TEST(ExpandTabs, ReachesTheNextMultipleOfEight) {
    const Case cases[] = {
        {"a\tb", "a" + Bytes(7, ' ') + "b"},
        {"12345678\t", "12345678" + Bytes(8, ' ')},
        {"\t", Bytes(8, ' ')},
        {"\xD6\xD0\t", "\xD6\xD0" + Bytes(6, ' ')},  // a double-byte character is two columns
        {"\t\t", Bytes(16, ' ')},
        {"no tabs", "no tabs"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_tabs(c.in), c.out) << c.in;
}

// A space goes in before a double-byte character that would start at an odd offset, and at the end
// of an odd row.
TEST(PadWide, AlignsDoubleByteCharactersToCells) {
    const Case cases[] = {
        {"a\xD6\xD0", "a \xD6\xD0"},
        {"ab\xD6\xD0", "ab\xD6\xD0"},
        {"\xD6\xD0"
         "a",
         "\xD6\xD0"
         "a "},
        {"a\xD6\xD0"
         "b",
         "a \xD6\xD0"
         "b "},
        {"abc\xD6\xD0", "abc \xD6\xD0"},
        {"x", "x "},
        {"", ""},
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
        // Wide bytes after a wide byte are never split, even out of step.
        {"\xD6\xD0\xCE", "\xD6\xD0\xCE "},
        {"a\xD6\xD0\xCE", "a \xD6\xD0\xCE "},
    };
    for (const auto& c : cases) {
        const Bytes got = pad_wide(c.in);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_EQ(got.size() % 2, 0u);
    }
}

// A row of nothing but spaces keeps one of them.
TEST(TrimRightSpace, DropsSpacesOnly) {
    const Case cases[] = {
        {"ab  ", "ab"}, {"   ", " "}, {"", ""}, {"ab\t", "ab\t"}, {" a ", " a"}, {"a", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_right_space(c.in), c.out) << c.in;
}

TEST(SourcememoMaxWide, NormalisesEveryRowAndMeasuresTheWidest) {
    ByteLines lines("a\xD6\xD0\r\n\xD6\xD0\xCE\xC4\xD7\xD6\r\n");
    EXPECT_EQ(sourcememo_max_wide(lines), 6u);
    EXPECT_EQ(lines.text(), "a \xD6\xD0\r\n\xD6\xD0\xCE\xC4\xD7\xD6\r\n");

    // The tab expands first, giving 9 bytes, and padding makes that 10.
    ByteLines tabs("x\ty");
    EXPECT_EQ(sourcememo_max_wide(tabs), 10u);
    EXPECT_EQ(tabs.text(), "x       y ");
}

// The width has a floor of 1, but the empty rows are not padded to it.
TEST(SourcememoMaxWide, IsOneForAnEmptyOrBlankText) {
    for (const Bytes t : {"", "\r\n\r\n", "\r\n"}) {
        ByteLines lines(t);
        EXPECT_EQ(sourcememo_max_wide(lines), 1u);
        EXPECT_EQ(lines.text(), t);
    }
}

}  // namespace
}  // namespace kelpo
