/*
 * Runs the reshape verbs of kelpo-text and compares whole outputs byte for byte. One test takes
 * GBK files and their golden results, another short texts on standard input whose results are
 * written out here. The rest probe the limits of transposing: 256 lines pass and 257 are refused,
 * and a result too large for the memo capacity is refused as well. Refusals must end with status 2
 * and leave no output file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "cli_run.h"

namespace kelpo {
namespace {

// Every reshape verb on one GBK fixture, compared byte for byte with its golden file.
TEST_F(CliTest, ReshapeVerbsMatchTheirGoldenFiles) {
    // v2h starts from the golden output of h2v, so the two form a chain. It has a golden file of
    // its own instead of being compared with reshape.txt.
    const struct {
        const char* verb;
        const char* input;
        const char* golden;
    } cases[] = {
        {"h2v", "reshape.txt", "reshape.h2v"},
        {"v2h", "reshape.h2v", "reshape.h2v.v2h"},
        {"mirror", "reshape.txt", "reshape.mirror"},
        {"add-lines", "reshape.txt", "reshape.add-lines"},
        {"add-columns", "reshape.txt", "reshape.add-columns"},
        {"remove-lines", "reshape.txt", "reshape.remove-lines"},
        {"remove-spaces", "reshape.txt", "reshape.remove-spaces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        const CliRun r = run({c.verb, fixture(c.input)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, read_file_bytes(fixture(c.golden)));
    }
}

TEST_F(CliTest, ReshapeVerbsWorkOnHardLinesFromStandardInput) {
    // Cells are two bytes wide. In the first h2v case the lines hold the cells D6D0, CEC4 and
    // "ab", so row one is D6D0 with "ab" and row two is CEC4 with its blank trimmed. Mirror pads
    // "ab" to the 6 bytes of the longest line before reversing. The literal is split before "ab"
    // because a hex escape would swallow those letters as digits.
    const struct {
        const char* verb;
        Bytes in, out;
    } cases[] = {
        // Lone LF breaks are read as CR LF first.
        {"h2v", "\xD6\xD0\xCE\xC4\nab\n",
         "\xD6\xD0"
         "ab\r\n\xCE\xC4\r\n"},
        {"mirror", "ab\n\xD6\xD0\xCE\xC4\xD7\xD6", "    ab\r\n\xD7\xD6\xCE\xC4\xD6\xD0"},
        {"remove-lines", "a\r\n  ", "a\r\n"},
        {"add-lines", "", ""},
        // No editor width: however long the transposed rows, nothing is reported.
        {"h2v", Bytes(300, 'x'),
         "xx\r\n" +
             [] {
                 Bytes rest;
                 // 300 bytes make 150 cells and so 150 rows. The first is written before the
                 // lambda, hence the count from 1.
                 for (int i = 1; i < 150; ++i) rest += "xx\r\n";
                 return rest;
             }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        const CliRun r = run({c.verb}, c.in);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

// The last line ends in a break too, and that break does not count as one more line: lines_of(256)
// is still accepted.
Bytes lines_of(int n) {
    Bytes text;
    for (int i = 0; i < n; ++i) text += "x\r\n";
    return text;
}

TEST_F(CliTest, TransposeTakes256LinesAndRefuses257WritingNothing) {
    for (const char* verb : {"h2v", "v2h"}) {
        SCOPED_TRACE(verb);
        const CliRun ok = run({verb}, lines_of(256));
        EXPECT_EQ(ok.status, 0) << ok.err;
        Bytes row;  // each "x" fills a cell with a space, trimmed after the last
        for (int i = 0; i < 256; ++i) row += "x ";
        // Overwrites the space after the last "x" with the CR, so 512 bytes become 511 of text and
        // the first half of the line break.
        row.back() = '\r';
        EXPECT_EQ(ok.out, row + "\n");

        const CliRun refused = run({verb}, lines_of(257));
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        // This message is Chinese although no locale variable is set for the child.
        EXPECT_EQ(refused.err, "kelpo-text: 文章超过256行.不能执行!\n");

        std::filesystem::remove(path("out.txt"));
        EXPECT_EQ(run({verb, "-o", path("out.txt")}, lines_of(257)).status, 2);
        EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    }
}

// 255 empty lines over one of 10 MiB transpose to about 2.5 GiB: refused before it is built.
TEST_F(CliTest, AResultPastTheCapacityIsRefusedWritingNothing) {
    // 255 empty lines and the long one make 256, just within the line limit, so it is the size
    // check that must refuse. 10 MiB is 5,242,880 cells, each becoming a row of 256 cells or 512
    // bytes.
    Bytes text;
    for (int i = 0; i < 255; ++i) text += "\r\n";
    text += Bytes(std::size_t{10} << 20, 'x');
    for (const char* verb : {"h2v", "v2h"}) {
        const CliRun r = run({verb, "-o", path("out.txt")}, text);
        EXPECT_EQ(r.status, 2) << verb;
        EXPECT_NE(r.err.find("Text exceeds memo capacity"), Bytes::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
    }
}

TEST_F(CliTest, HelpListsTheReshapeVerbs) {
    const CliRun help = run({"--help"});
    for (const char* verb :
         {"h2v", "v2h", "mirror", "add-lines", "add-columns", "remove-lines", "remove-spaces"})
        EXPECT_NE(help.out.find(std::string("  ") + verb + "\n"), Bytes::npos) << verb;
}

}  // namespace
}  // namespace kelpo
