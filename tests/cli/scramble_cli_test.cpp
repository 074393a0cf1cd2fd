/*
 * Scrambles and unscrambles text through the kelpo-text program, by columns within each row or by
 * the order of the rows. Small cases fix the exact bytes, and larger generated texts go through
 * files and must come back. A column scramble normally ends each row with a marker made from its
 * length, which unscramble uses to tell scrambled rows from others. Rows without a valid marker
 * are listed by number on standard error with status 1, while usage errors give status 2 and write
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cli_run.h"
#include "poetry_text.h"
#include "text/bytes/line_routines.h"
#include "text/bytes/byte_lines.h"
#include "scramble/line_scramble.h"

namespace kelpo {
namespace {

// Every row gets a break, the last one too, which matches what scramble writes even when its input
// lacks the final break.
Bytes join(const std::vector<Bytes>& rows) {
    Bytes out;
    for (const auto& r : rows) out += r + "\r\n";
    return out;
}

class ScrambleCliTest : public CliTest {
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a child process opens the returned path.
    Bytes write(const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
};

TEST_F(ScrambleCliTest, ScrambleGoldenBytes) {
    // With password 1, "ABCDEFGH" moves its first cell to the end and gets the marker 8, its
    // length. The second row has 3 bytes, is padded with a space to 4, swaps its two cells and
    // gets the marker 4. The nine-digit "000000002" shows that leading zeros are accepted, and
    // empty input stays empty in both modes.
    struct Case {
        std::vector<std::string> args;
        Bytes in, out;
    } cases[] = {
        {{"--by", "columns", "--password", "1"},
         "ABCDEFGH\r\n\xD6\xD0x",
         "CDEFGHAB\x08\r\nx \xD6\xD0\x04\r\n"},
        {{"--by=columns", "--password=1", "--no-marker"},
         "ABCDEFGH\r\n\xD6\xD0x",
         "CDEFGHAB\r\nx \xD6\xD0\r\n"},
        {{"--password", "000000002", "--by", "rows"}, "1\r\n2\r\n3\r\n4", "2\r\n4\r\n1\r\n3\r\n"},
        {{"--by", "rows", "--password", "9"}, "", ""},
        {{"--by", "columns", "--password", "9"}, "", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"scramble"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = run(args, c.in);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.in;
        EXPECT_EQ(r.err, "");
    }
}

// Through files, as a user would store the scrambled text, for every row length: rows whose
// scrambled text got the marker LF (10, 266, ... bytes) or the dropped marker 0 (256, 512,
// ... bytes) come back too.
TEST_F(ScrambleCliTest, FilesRoundTripInBothModes) {
    // A fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(5);
    // The range leaves out the space, so no row ends in blanks that could be mistaken for padding.
    std::uniform_int_distribution<int> ascii(0x21, 0x7E);
    std::vector<Bytes> rows;
    // Only even lengths, since an odd row would come back with a padding space and the text would
    // no longer be equal byte for byte.
    for (int n = 0; n <= 1100; n += 2) {
        Bytes row;
        while (static_cast<int>(row.size()) < n) {
            // Either branch adds exactly two bytes, so a row ends at n and no double-byte
            // character is ever cut.
            if (ascii(rng) % 3) {
                row += static_cast<char>(ascii(rng));
                row += static_cast<char>(ascii(rng));
            } else {
                row += "\xD6\xD0";
            }
        }
        rows.push_back(row);
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    const Bytes text = join(rows);
    const std::string plain = write("plain.txt", text);
    for (const std::string by : {"columns", "rows"}) {
        for (const std::string password : {"1", "31337", "999999999"}) {
            const CliRun s =
                run({"scramble", "--by", by, "--password", password, "-o", path("scrambled.txt"), plain});
            ASSERT_EQ(s.status, 0) << s.err;
            // Password 1 keeps the order of rows.
            EXPECT_EQ(read_file_bytes(path("scrambled.txt")) == text, by == "rows" && password == "1");
            // No marker option is given, so unscramble has to settle the mode from the rows
            // themselves. An empty error stream then shows that it recognised every marker.
            const CliRun u = run({"unscramble", "--by", by, "--password", password, path("scrambled.txt")});
            EXPECT_EQ(u.status, 0) << u.err;
            EXPECT_EQ(u.err, "");
            EXPECT_TRUE(u.out == text) << by << " " << password;  // too long to print
        }
    }
}

// A few thousand poem lines scrambled by columns, stored, read back and unscrambled: every
// row comes back, and no row is listed.
TEST_F(ScrambleCliTest, EveryRowOfAPoetryCollectionComesBack) {
    std::mt19937 rng(2168);
    const std::vector<Bytes> rows = testing_rows::poetry_rows(rng, 3000);
    const std::string plain = write("poems.txt", join(rows));
    for (const std::string password : {"7", "2718", "999999999"}) {
        const CliRun s =
            run({"scramble", "--by", "columns", "--password", password, "-o", path("scrambled.txt"), plain});
        ASSERT_EQ(s.status, 0) << s.err;
        const CliRun u = run({"unscramble", "--by", "columns", "--password", password, path("scrambled.txt"),
                              "-o", path("back.txt")});
        EXPECT_EQ(u.status, 0) << u.err;
        EXPECT_EQ(u.err, "");
        const ByteLines back(read_file_bytes(path("back.txt")));
        // An assertion, because the loop below asks for as many rows as were written and must not
        // run past the end.
        ASSERT_EQ(back.count(), static_cast<RowIndex>(rows.size()));
        // Counts equal rows so that a failure prints one number and not thousands of rows. The
        // comparison is with pad_wide of the source, as a row of odd length keeps the space it
        // gained when scrambled.
        std::size_t same = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            same += back.get(static_cast<RowIndex>(i)) == pad_wide(rows[i]);
        EXPECT_EQ(same, rows.size()) << "password " << password;
    }
}

TEST_F(ScrambleCliTest, UnmarkedRowsAreListedOnStandardErrorWithStatusOne) {
    // Rows 2 and 5 carry no marker: "wxyz" is even, "CDEFGHAB\x07" has the wrong one.
    const Bytes scrambled = join({"CDEFGHAB\x08", "wxyz", "", "CDEFGHAB\x08", "CDEFGHAB\x07"});
    // The empty row is not listed and counts with rows 1 and 4, which gives the 3 against 2 that
    // selects the marker mode. In that mode rows 2 and 5 stay as they are. With --no-marker they
    // are unscrambled whole, marker byte included, yet are still listed.
    struct Case {
        std::string option;
        Bytes out;
    } cases[] = {
        {"", join({"ABCDEFGH", "wxyz", "", "ABCDEFGH", "CDEFGHAB\x07"})},  // preset: 3 > 2
        {"--marker", join({"ABCDEFGH", "wxyz", "", "ABCDEFGH", "CDEFGHAB\x07"})},
        {"--no-marker", join({"ABCDEFGH", unbreak_line("wxyz", 1, false).row, "", "ABCDEFGH",
                              unbreak_line("CDEFGHAB\x07", 1, false).row})},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"unscramble", "--by", "columns", "--password", "1"};
        // An empty string stands for no option. Passed on, it would become an argument of its own.
        if (!c.option.empty()) args.push_back(c.option);
        const CliRun r = run(args, scrambled);
        EXPECT_EQ(r.status, 1) << c.option;
        // Row numbers count from 1, one to a line. The output is complete all the same, so status
        // 1 is a warning and not a refusal.
        EXPECT_EQ(r.err, "2\n5\n") << c.option;
        EXPECT_EQ(r.out, c.out) << c.option;
    }
}

TEST_F(ScrambleCliTest, UnscrambleDefaultsToThePresetOfTheMarkedRowCount) {
    // Scrambled without the marker: no row passes has_mark, so the rows are put back whole
    // and every one is listed.
    const CliRun s =
        run({"scramble", "--by", "columns", "--password", "4", "--no-marker"}, "ABCDEFGH\r\nIJKL\r\n");
    // The next command reads this output, so nothing after a failure here would mean anything.
    ASSERT_EQ(s.status, 0);
    // Neither marker option is given: none of the two rows is marked, so the mode without markers
    // is chosen and both still come back.
    const CliRun u = run({"unscramble", "--by", "columns", "--password", "4"}, s.out);
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.out, "ABCDEFGH\r\nIJKL\r\n");
    EXPECT_EQ(u.err, "1\n2\n");
    // The row mode never lists anything.
    const CliRun rows = run({"unscramble", "--by", "rows", "--password", "4"}, "a\r\nb\r\nc\r\n");
    EXPECT_EQ(rows.status, 0);
    EXPECT_EQ(rows.err, "");
}

TEST_F(ScrambleCliTest, UsageErrorsExitTwoAndWriteNothing) {
    // A password is plain digits with a value from 1 to 999999999: zero in any spelling, a tenth
    // digit, signs, blanks and letters are refused. The marker options belong to the column mode
    // and exclude each other.
    const std::vector<std::string> cases[] = {
        {"scramble", "--password", "5"},
        {"scramble", "--by", "cells", "--password", "5"},
        {"scramble", "--by", "rows"},
        {"scramble", "--by", "rows", "--password", "0"},
        {"scramble", "--by", "rows", "--password", "000"},
        {"scramble", "--by", "rows", "--password", "1000000000"},
        {"scramble", "--by", "rows", "--password", "-5"},
        {"scramble", "--by", "rows", "--password", "+5"},
        {"scramble", "--by", "rows", "--password", "12a"},
        {"scramble", "--by", "rows", "--password="},
        {"scramble", "--by", "rows", "--password", "5", "--marker"},
        {"unscramble", "--by", "columns", "--password", "5", "--marker", "--no-marker"},
        {"unscramble", "--by", "columns", "--password", " 5"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> with_output = args;
        // Every case names an output file, so the check below can tell whether the command got as
        // far as creating one.
        with_output.insert(with_output.end(), {"-o", path("out.txt")});
        const CliRun r = run(with_output, "text\r\n");
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.txt"))) << args.back();
    }
}

}  // namespace
}  // namespace kelpo
