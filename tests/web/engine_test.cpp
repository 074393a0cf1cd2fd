// The page's commands, natively: the golden files of tests/cli byte for byte, the refusals,
// and the text area's form of the bytes.

#include <gtest/gtest.h>

#include <random>

#include "text/files/text_file.h"
#include "web/display_codec.h"
#include "web/engine.h"

namespace kelpo::web {
namespace {

// The name is relative to KELPO_CLI_FIXTURES, which needs no slash at its end.
Bytes fixture(const std::string& name) {
    return read_file_bytes(std::string(KELPO_CLI_FIXTURES) + "/" + name);
}

TEST(WebEngine, VerbsGiveTheGoldenFilesOfKelpoText) {
    const struct {
        const char* verb;
        // Switches such as whole-word and up are given by their presence, with an empty value. The
        // golden file reshape.h2v is also the input of v2h, so the two verbs are checked as a
        // chain.
        Options options;
        const char* input;
        const char* golden;
    } cases[] = {
        {"normalize", {}, "mixed_breaks.txt", "mixed_breaks.normalize"},
        {"h2v", {}, "reshape.txt", "reshape.h2v"},
        {"v2h", {}, "reshape.h2v", "reshape.h2v.v2h"},
        {"mirror", {}, "reshape.txt", "reshape.mirror"},
        {"add-lines", {}, "reshape.txt", "reshape.add-lines"},
        {"add-columns", {}, "reshape.txt", "reshape.add-columns"},
        {"remove-lines", {}, "reshape.txt", "reshape.remove-lines"},
        {"remove-spaces", {}, "reshape.txt", "reshape.remove-spaces"},
        {"h2v", {}, "poem_utf8.txt", "poem_utf8.h2v"},
        {"normalize", {{"output-encoding", "gbk"}}, "poem_utf8.txt", "poem_utf8.gb18030"},
        {"find", {{"pattern", "ab"}}, "search.txt", "search.find.ab"},
        {"find", {{"pattern", "ab"}, {"whole-word", ""}, {"up", ""}}, "search.txt", "search.find.ab-word-up"},
        {"find", {{"pattern", "\xC4\xAB\xD6\xDB"}}, "search.txt", "search.find.mozhou"},
        {"find", {{"pattern", "a a"}, {"whole-word", ""}}, "search.txt", "search.find.a_a-word"},
        {"replace",
         {{"pattern", "a"}, {"with", "aa"}, {"match-case", ""}},
         "search.txt",
         "search.replace.a-aa"},
        {"replace",
         {{"pattern", fixture("search.pattern-x-crlf")}, {"with", fixture("search.with-dash")}},
         "search.txt",
         "search.replace.files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.golden);
        const RunResult r = run(c.verb, c.options, fixture(c.input));
        // A successful run may carry no message, so the first one is read only if it exists.
        EXPECT_EQ(r.status, 0) << (r.messages.empty() ? "" : r.messages[0]);
        EXPECT_EQ(r.bytes, fixture(c.golden));
    }
}

TEST(WebEngine, ScrambleRoundTripsAndUnscrambleListsRowsWithoutMarker) {
    const Bytes text = fixture("reshape.txt");
    for (const char* by : {"columns", "rows"}) {
        SCOPED_TRACE(by);
        const RunResult s = run("scramble", {{"by", by}, {"password", "2718"}}, text);
        ASSERT_EQ(s.status, 0);
        // Compared with the normalized text, so that a change of line breaks alone does not pass
        // for scrambling.
        EXPECT_NE(s.bytes, run("normalize", {}, text).bytes);
        const RunResult u = run("unscramble", {{"by", by}, {"password", "2718"}}, s.bytes);
        EXPECT_EQ(u.status, 0);
        EXPECT_TRUE(u.rows.empty());
        // The way back is checked through the scrambled side: the recovered text, scrambled again
        // with the same order and password, must give the same bytes.
        EXPECT_EQ(run("scramble", {{"by", by}, {"password", "2718"}}, u.bytes).bytes, s.bytes);
    }
    // The marker checked on a text that never had one: every row is listed, in the message too.
    const RunResult u =
        run("unscramble", {{"by", "columns"}, {"password", "5"}, {"marker", ""}}, "ab\r\ncde\r\n");
    // Status 1 marks a run that finished with rows to report, unlike the 2 of a refusal. Rows
    // count from 1, so "ab" and "cde" are 1 and 2.
    EXPECT_EQ(u.status, 1);
    EXPECT_EQ(u.rows, (std::vector<long long>{1, 2}));
    ASSERT_EQ(u.messages.size(), 1u);
    EXPECT_EQ(u.messages[0], "还原出错行：\n         1\n         2\n");
}

TEST(WebEngine, RefusalsAreStatusTwoWithAMessageAndNoBytes) {
    const struct {
        const char* verb;
        Options options;
        // The bytes themselves, not a fixture's name. The text with a zero byte needs its length,
        // 5, since a C string would end after "ab".
        Bytes input;
        // Only a part of the message, found anywhere in it. Several inputs sit just outside a
        // limit: passwords 0 and 1000000000 for the range 1 to 999999999, and a pattern of 256
        // bytes where 255 is the most.
        const char* message;
    } cases[] = {
        {"mirror", {}, Bytes("ab\0cd", 5), "零字节"},
        {"scramble", {{"by", "columns"}}, "ab", "请输入密码！"},
        {"scramble", {{"by", "columns"}, {"password", "12a"}}, "ab", "只能输入数字作为密码！"},
        {"scramble", {{"by", "rows"}, {"password", "-5"}}, "ab", "只能输入数字作为密码！"},
        {"scramble", {{"by", "rows"}, {"password", "0"}}, "ab", "1 到 999999999"},
        {"scramble", {{"by", "rows"}, {"password", "1000000000"}}, "ab", "1 到 999999999"},
        {"unscramble", {{"password", "5"}}, "ab", "列序或行序"},
        {"unscramble",
         {{"by", "columns"}, {"password", "5"}, {"marker", ""}, {"no-marker", ""}},
         "ab",
         "只能选一个"},
        {"find", {{"pattern", Bytes(256, 'a')}}, "ab", "255"},
        {"find", {}, "ab", "查找"},
        {"h2v", {}, Bytes(300, '\n'), "256"},
        {"normalize", {{"encoding", "latin1"}}, "ab", "编码"},
        {"normalize", {{"encoding", "utf-8"}}, "\xD6\xD0", "UTF-8"},
        {"normalize", {{"encoding", "utf-16"}}, fixture("utf16_odd.txt"), "UTF-16"},
        {"frobnicate", {}, "ab", "frobnicate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        const RunResult r = run(c.verb, c.options, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.bytes.empty());
        // Must stop the test here when the count is wrong, because the next line reads the first
        // message.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find(c.message), std::string::npos) << r.messages[0];
    }
}

// A search that finds nothing is told apart from a refused one by its status alone: both give no
// bytes and one message. The message names the pattern.
TEST(WebEngine, FindWithoutAMatchIsStatusOneWithTheSearchMessage) {
    const RunResult r = run("find", {{"pattern", "zz"}}, "ab\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.bytes.empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_NE(r.messages[0].find("zz"), std::string::npos);
}

TEST(WebDisplay, BytesWithoutACharacterAreEscapesAndComeBack) {
    const struct {
        // A byte without a character of its own is shown as U+F700 plus its value, so 0x80 becomes
        // U+F780. In "x\n\r\n" the first LF becomes U+F70A, because a plain LF on the display
        // stands for CR LF and would come back as two bytes.
        Bytes bytes;
        std::u16string shown;
    } cases[] = {
        {"a\xD6\xD0\r\nb", u"a中\nb"},
        {"\x80", u"\uF780"},                                // no character in GBK's byte range
        {"\xB0\r\n", u"\uF7B0\n"},                          // a lone lead byte keeps its break
        {"\xA2\xA0", u"\uF7A2\uF7A0"},                      // an unassigned pair
        {"x\n\r\n", u"x\uF70A\n"},                          // an LF kept before CR LF
        {"\x01\t\x7F", u"\uF701\t\uF77F"},                  // controls but the tab
        {"\xA2\xE3", u"€"},                                 // GB18030's own pair
        {"\x81\x30\x81\x30", u"\uF781\uF730\uF781\uF730"},  // the form of a C1 control
        {"\x95\x32\x82\x36", u"\U00020000"},                // a form past the BMP
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Both directions are checked against the table, so an error in one cannot be hidden by a
        // matching error in the other.
        EXPECT_EQ(to_display(c.bytes), c.shown);
        EXPECT_EQ(from_display(c.shown), c.bytes);
    }
}

TEST(WebDisplay, TypedTextBecomesTheDocumentsBytes) {
    // LF, CR LF and CR each become one CR LF; the pair in the middle must not count as two breaks.
    EXPECT_EQ(from_display(u"a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(from_display(u"墨舟"), "\xC4\xAB\xD6\xDB");
    // The character is a surrogate pair in UTF-16, and the two units must be joined before they
    // are encoded.
    EXPECT_EQ(from_display(u"😀"), "\x94\x39\xFC\x36");                             // four-byte form
    EXPECT_EQ(from_display(std::u16string{u'a', char16_t(0xD800), u'b'}), "a?b");  // a lone surrogate
    // The length 5 carries the text past its zero. Both the zero and U+F700, which would be the
    // escape of byte 0, are dropped.
    EXPECT_EQ(from_display(std::u16string(u"a\0b\uF700c", 5)), "abc");             // no zero byte
}

TEST(WebDisplay, EveryByteStringWithoutZeroRoundTrips) {
    std::mt19937 rng(26);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 23, so the empty string is tried too. The filler is overwritten
        // below.
        Bytes b(rng() % 24, 'x');
        for (char& c : b) {
            const unsigned pick = rng() % 4;
            // Picks evenly among 0x81 to 0xFE, the digits 0x30 to 0x39, CR or LF, and 1 to 255.
            // Evenly spread bytes would seldom form four-byte characters or CR LF. Zero is left
            // out because from_display drops it.
            c = static_cast<char>(pick == 0   ? 0x81 + rng() % 126
                                  : pick == 1 ? 0x30 + rng() % 10
                                  : pick == 2 ? "\r\n"[rng() % 2]
                                              : 1 + rng() % 255);
        }
        // A lone CR or LF must therefore leave to_display in a form that from_display does not
        // read as a break, or it would come back as CR LF.
        ASSERT_EQ(from_display(to_display(b)), b) << round;
    }
}

}  // namespace
}  // namespace kelpo::web
