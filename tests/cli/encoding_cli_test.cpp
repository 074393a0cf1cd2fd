// kelpo-text on UTF-8, UTF-8 with a mark, invalid UTF-8, UTF-16 and Big5 input, golden files
// byte for byte.

#include <gtest/gtest.h>

#include "cli_run.h"
#include "text/encodings/encoding.h"

namespace kelpo {
namespace {

TEST_F(CliTest, EncodingsReadAndWrittenAsAsked) {
    struct Case {
        std::vector<std::string> args;
        const char* input;
        const char* expected;
    } cases[] = {
        // Unedited, each comes back byte for byte.
        {{"normalize"}, "poem_utf8.txt", "poem_utf8.txt"},
        {{"normalize"}, "mark_utf8.txt", "mark_utf8.txt"},
        {{"normalize"}, "invalid_utf8.txt", "invalid_utf8.txt"},
        {{"normalize"}, "poem_utf8.gb18030", "poem_utf8.gb18030"},
        // The emoji and the Extension B character are two cells each: transposed, their
        // halves are bytes that are no character, and come back whole.
        {{"h2v"}, "poem_utf8.txt", "poem_utf8.h2v"},
        {{"v2h"}, "poem_utf8.h2v", "poem_utf8.txt"},
        {{"normalize", "--output-encoding", "gbk"}, "poem_utf8.txt", "poem_utf8.gb18030"},
        {{"normalize", "--output-encoding=utf-8"}, "poem_utf8.gb18030", "poem_utf8.txt"},
        {{"normalize", "--output-encoding", "same"}, "poem_utf8.txt", "poem_utf8.txt"},
        {{"normalize", "--output-encoding", "utf-8"}, "mark_utf8.txt", "mark_utf8.txt"},
        {{"normalize", "--encoding", "gbk"}, "poem_utf8.txt", "poem_utf8.txt"},
        {{"normalize", "--encoding", "utf-8", "--output-encoding", "gbk"},
         "poem_utf8.txt",
         "poem_utf8.gb18030"},
        {{"normalize", "--encoding", "auto"}, "poem_utf8.gb18030", "poem_utf8.gb18030"},
        // UTF-16 found by its mark, Big5 only when asked for; both written back as read.
        {{"normalize"}, "poem_utf16le.txt", "poem_utf16le.txt"},
        {{"normalize"}, "poem_utf16be.txt", "poem_utf16be.txt"},
        {{"normalize"}, "utf16.txt", "utf16.txt"},
        {{"normalize", "--encoding", "utf-16"}, "poem_utf16be.txt", "poem_utf16be.txt"},
        {{"normalize", "--output-encoding", "gbk"}, "poem_utf16le.txt", "poem_utf8.gb18030"},
        {{"normalize", "--output-encoding", "utf-16"}, "poem_utf8.gb18030", "poem_utf16le.txt"},
        {{"normalize", "--output-encoding", "utf-8"}, "poem_utf16be.txt", "poem_utf8.txt"},
        {{"normalize", "--encoding", "big5"}, "poem_big5.txt", "poem_big5.txt"},
        {{"normalize", "--encoding", "Big5", "--output-encoding", "gbk"},
         "poem_big5.txt",
         "poem_big5.gb18030"},
        {{"normalize", "--output-encoding", "big5"}, "poem_big5.gb18030", "poem_big5.txt"},
        {{"normalize"}, "poem_big5.txt", "poem_big5.txt"},  // found as GBK: its bytes as they are
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(fixture(c.input));
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << c.input << ": " << r.err;
        EXPECT_EQ(r.out, read_file_bytes(fixture(c.expected))) << c.args[0] << " " << c.input;
        // Standard input reads the same.
        std::vector<std::string> piped = c.args;
        EXPECT_EQ(run(piped, read_file_bytes(fixture(c.input))).out, r.out) << c.input;
    }
}

TEST_F(CliTest, EncodingFailuresExitTwoWritingNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string in_message;
    } cases[] = {
        {{"h2v", "--encoding", "utf-8", fixture("utf16.txt")}, "UTF-16"},
        {{"normalize", "--encoding", "utf-16", fixture("utf16_odd.txt")}, "line 2"},
        {{"normalize", "--encoding", "utf-16", fixture("utf16_lone_surrogate.txt")}, "D800"},
        {{"normalize", "--encoding", "utf-16", fixture("poem_utf8.txt")}, "byte-order mark"},
        {{"normalize", fixture("utf16_odd.txt")}, "zero byte"},
        {{"normalize", "--encoding", "big5", fixture("big5_invalid.txt")}, "line 3"},
        {{"normalize", "--output-encoding", "big5", fixture("poem_utf8.txt")}, "Big5"},
        {{"normalize", "--encoding", "utf-8", fixture("invalid_utf8.txt")}, "not UTF-8"},
        {{"normalize", "--encoding", "latin1", fixture("poem_utf8.txt")}, "auto, gbk, utf-8, utf-16 or big5"},
        {{"normalize", "--output-encoding", "auto", fixture("poem_utf8.txt")},
         "same, gbk, utf-8, utf-16 or big5"},
        {{"normalize", "--encoding", "gbk", "--encoding", "gbk", fixture("poem_utf8.txt")}, "twice"},
        {{"normalize", "--output-encoding"}, "needs a value"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.in_message;
        EXPECT_EQ(r.out, "") << c.in_message;
        EXPECT_NE(r.err.find(c.in_message), std::string::npos) << r.err;
    }
}

// The streamed verbs read UTF-16 and a GBK text that starts FF FE as the whole read does,
// from a file and from a pipe, at any chunk size.
TEST_F(CliTest, StreamedInputAfterAUtf16Mark) {
    using namespace std::string_literals;
    const struct {
        Bytes input;
        std::vector<std::string> args;
        Bytes expected;
    } cases[] = {
        {"\xFF\xFE\xD6\xD0\r\n"s, {"normalize"}, "\xFF\xFE\xD6\xD0\r\n"s},  // GBK, no zero byte
        {"\xFF\xFE\x2D\x4E\n\0"s, {"normalize", "--output-encoding", "gbk"}, "\xD6\xD0\r\n"s},
        {"\xFE\xFF\x4E\x2D\0 "s, {"remove-spaces", "--output-encoding", "gbk"}, "\xD6\xD0"s},
        {"\xFF\xFE\x2D\x4E"s, {"normalize", "--encoding", "big5"}, ""},  // no Big5: refused
    };
    for (const char* chunk : {"1", "3", "1048576"}) {
        ::setenv("KELPO_TEXT_CHUNK", chunk, 1);
        for (const auto& c : cases) {
            const std::string in = path("in.txt");
            std::ofstream(in, std::ios::binary) << c.input;
            std::vector<std::string> args = c.args;
            args.push_back(in);
            const CliRun file = run(args);
            const CliRun pipe = run(c.args, c.input);
            EXPECT_EQ(file.out, c.expected) << c.args[0] << " chunk " << chunk << ": " << file.err;
            EXPECT_EQ(pipe.out, c.expected) << c.args[0] << " chunk " << chunk << ": " << pipe.err;
            EXPECT_EQ(file.status, c.expected.empty() ? 2 : 0) << file.err;
            EXPECT_EQ(pipe.status, file.status) << pipe.err;
        }
    }
    ::unsetenv("KELPO_TEXT_CHUNK");
}

// Under a Chinese locale the same failures say the encoding and the line in Chinese.
TEST_F(CliTest, EncodingFailuresInChinese) {
    m_locale = {{"LANG", "zh_CN.UTF-8"}};
    const struct {
        std::vector<std::string> args;
        std::string in_message;
    } cases[] = {
        {{"normalize", "--encoding", "utf-16", fixture("utf16_odd.txt")}, "”：第 2 行末尾只有半个字符"},
        {{"normalize", "--encoding", "big5", fixture("big5_invalid.txt")}, "无法以 Big5 读取"},
        {{"normalize", "--output-encoding", "big5", fixture("poem_utf8.txt")}, "无法以 Big5 保存：第 "},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.in_message;
        EXPECT_NE(r.err.find(c.in_message), std::string::npos) << r.err;
    }
}

// A column scramble of UTF-8 text writes bytes that are no character (halves, markers) into a
// UTF-8 file that any reader takes as UTF-8; unscrambled, it is the poem again.
TEST_F(CliTest, ScrambledUtf8SurvivesItsFile) {
    for (const char* by : {"columns", "rows"}) {
        const CliRun s =
            run({"scramble", "--by", by, "--password", "123", "-o", path("s.txt"), fixture("poem_utf8.txt")});
        ASSERT_EQ(s.status, 0) << s.err;
        const Bytes scrambled = read_file_bytes(path("s.txt"));
        EXPECT_EQ(detect_encoding(scrambled), TextEncoding::utf8);
        const CliRun u = run({"unscramble", "--by", by, "--password", "123", path("s.txt")});
        EXPECT_EQ(u.status, 0) << u.err;
        EXPECT_EQ(u.out, read_file_bytes(fixture("poem_utf8.txt"))) << by;
    }
}

}  // namespace
}  // namespace kelpo
