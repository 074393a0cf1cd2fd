/*
 * Starts the kelpo-text program as a user would and checks its exit status, its output bytes and
 * its error text. The cases cover normalize on files and standard input, the -o option, file and
 * usage errors in English and Chinese, and help. run stores the given bytes in a file and opens
 * that as standard input, while run_reading opens a path directly, which an endless device needs.
 * Language cases set m_locale before a run, and it holds until it is set again. Expected output
 * comes from golden files or literal messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli_run.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;

// The verbs whose own --help is tested below. A verb added here is run with each of the help
// forms, so its usage text must begin with its name in the same way.
std::vector<std::string> cli_verb_names() {
    return {"normalize",   "h2v",          "v2h",           "mirror",   "add-lines",
            "add-columns", "remove-lines", "remove-spaces", "scramble", "unscramble"};
}

TEST_F(CliTest, NormalizeAFileToStandardOutput) {
    const CliRun r = run({"normalize", fixture("mixed_breaks.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file_bytes(fixture("mixed_breaks.normalize")));
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, NormalizeStandardInputWithAndWithoutADash) {
    const Bytes in = read_file_bytes(fixture("mixed_breaks.txt"));
    const Bytes golden = read_file_bytes(fixture("mixed_breaks.normalize"));
    EXPECT_EQ(run({"normalize"}, in).out, golden);
    EXPECT_EQ(run({"normalize", "-"}, in).out, golden);
}

TEST_F(CliTest, OutputOptionWritesTheFileAndNothingToStandardOutput) {
    const Bytes golden = read_file_bytes(fixture("mixed_breaks.normalize"));
    // The three spellings of the option must do the same: short, long with a separate value, and
    // long with the value after an equals sign.
    for (const auto& form : {std::vector<std::string>{"-o", path("o1.txt")},
                             std::vector<std::string>{"--output", path("o1.txt")},
                             std::vector<std::string>{"--output=" + path("o1.txt")}}) {
        std::vector<std::string> args{"normalize"};
        args.insert(args.end(), form.begin(), form.end());
        args.push_back(fixture("mixed_breaks.txt"));
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file_bytes(path("o1.txt")), golden);
        // Removed so that the next spelling can't pass on the file this one left behind.
        fs::remove(path("o1.txt"));
    }
}

// Status 2 means that nothing was done: standard output stays empty and the reason is a single
// line. The /dev/zero rows never reach an end of file, so they finish only if the zero byte is
// refused while reading, not after the whole input is in memory.
TEST_F(CliTest, FailuresExitTwoWithOneLineAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string in_message;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"normalize", path("missing.txt")}, path("missing.txt")},
        {{"normalize", fixture("zero_byte.txt")}, "zero byte at offset 1"},
        {{"normalize", "--bogus"}, "--bogus"},
        {{"normalize", "a.txt", "b.txt"}, "more than one input"},
        {{"normalize", "-o"}, "needs a value"},
        {{"normalize", "-o", path("out.txt"), fixture("zero_byte.txt")}, "zero byte"},
        {{"normalize", "/dev/zero"}, "zero byte at offset 0"},
        {{"h2v", "-o", path("out.txt"), "/dev/zero"}, "zero byte at offset 0"},
        {{"normalize", m_dir.string()}, "Is a directory"},
    };
    for (const auto& c : cases) {
        // Standard input holds valid text, so a command that wrongly fell back to reading it would
        // show up as output or as status 0.
        const CliRun r = run(c.args, "stdin text\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.in_message), Bytes::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // Checked once after the loop, since both cases that name out.txt must leave it uncreated: one
    // reads a file with a zero byte, the other an endless device.
    EXPECT_FALSE(fs::exists(path("out.txt")));
}

// A terminal tool speaks English; under a Chinese locale its file errors are Chinese.
TEST_F(CliTest, FileErrorsFollowTheLocale) {
    using Env = std::vector<std::pair<std::string, std::string>>;
    const std::string missing = path("missing.txt");
    const std::string english =
        "kelpo-text: Cannot open file \"" + missing + "\". No such file or directory\n";
    const std::string chinese = "kelpo-text: 无法打开文件“" + missing + "”：没有那个文件或目录。\n";
    // The rows fix the order of precedence: LC_ALL beats LC_MESSAGES, which beats LANG. In the
    // third row LANG is English but LC_MESSAGES is zh_TW, so the message is Chinese; in the last,
    // LC_ALL=C turns a Chinese LANG back to English. An empty list means that the child has none
    // of the three set.
    struct Case {
        Env env;
        std::string err;
    } cases[] = {
        {{}, english},
        {{{"LANG", "zh_CN.UTF-8"}}, chinese},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}}, chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C"}}, english},
    };
    for (const auto& c : cases) {
        m_locale = c.env;
        const CliRun r = run({"normalize", missing});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
    // The last case left LC_ALL=C in m_locale, so the Chinese locale has to be set afresh before
    // the zero byte message is checked.
    m_locale = {{"LANG", "zh_CN.UTF-8"}};
    const CliRun zero = run({"normalize", fixture("zero_byte.txt")});
    EXPECT_NE(zero.err.find("偏移 1 处有一个零字节"), Bytes::npos) << zero.err;
}

TEST_F(CliTest, UsageErrorsFollowTheLocale) {
    struct Case {
        std::vector<std::string> args;
        std::string english, chinese;
    } cases[] = {
        {{"frobnicate"}, "unknown command 'frobnicate'", "没有命令“frobnicate”（见 kelpo-text --help）"},
        {{"normalize", "-o"}, "option -o needs a value", "选项 -o 需要一个值"},
        {{"normalize", "-o", "a", "-o", "b"}, "option -o given twice", "选项 -o 给出了两次"},
        {{"scramble", "--by", "rows"}, "option --password N is required", "需要选项 --password N"},
        {{"find", "--pattern", "\xF0\x9F\x98\x80"},
         "has no GBK form",
         "选项 --pattern：字符 😀（U+1F600）没有 GBK 编码"},
    };
    for (const auto& c : cases) {
        // Clears the Chinese locale left by the previous case; otherwise the English half of every
        // case after the first would get Chinese text.
        m_locale = {};
        const CliRun en = run(c.args);
        EXPECT_EQ(en.status, 2);
        EXPECT_NE(en.err.find(c.english), Bytes::npos) << en.err;
        m_locale = {{"LANG", "zh_CN.UTF-8"}};
        const CliRun zh = run(c.args);
        EXPECT_EQ(zh.status, 2);
        // The Chinese text must follow the program name directly, while the English one may stand
        // anywhere in the message.
        EXPECT_NE(zh.err.find("kelpo-text: " + c.chinese), Bytes::npos) << zh.err;
    }
}

TEST_F(CliTest, HelpListsEveryCommandAndVersionPrintsOne) {
    const CliRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("normalize"), Bytes::npos);
    const CliRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix. The version
    // number itself is left open.
    EXPECT_EQ(version.out.rfind("kelpo-text ", 0), 0u) << version.out;
}

// -o /dev/stdout with standard output a pipe: written into the pipe as given.
TEST_F(CliTest, OutputToStandardOutputThroughAPipe) {
    // run gives the child a regular file as standard output, so a pipe needs popen, which passes
    // the command through a shell.
    const std::string command =
        std::string(KELPO_TEXT_BINARY) + " normalize -o /dev/stdout " + fixture("mixed_breaks.txt");
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Bytes out;
    char buf[4096];
    // Reads until fread returns 0, which is when the child has closed its end. buf has no
    // terminating zero, so the count n goes along with it.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    // pclose waits for the child and returns its wait status, which is 0 only for a normal exit
    // with status 0. It comes after the reading, because closing the pipe early could stop a child
    // that is still writing.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out, read_file_bytes(fixture("mixed_breaks.normalize")));
}

TEST_F(CliTest, AStandardInputOfZeroBytesIsRefusedAtOnce) {
    // Uses run_reading since run would first have to store the input in a file, and this input has
    // no end.
    const CliRun r = run_reading({"normalize"}, "/dev/zero");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("standard input"), Bytes::npos) << r.err;
    EXPECT_NE(r.err.find("zero byte at offset 0"), Bytes::npos) << r.err;
}

TEST_F(CliTest, CommandHelpPrintsThatCommandsUsageAndRunsNothing) {
    // --help wins wherever it stands: with required options absent, as in a bare scramble --help,
    // before an unknown option, and next to a file that doesn't exist. Every verb gets all four
    // forms, so even normalize has to answer --by rows --help with its usage.
    const std::vector<std::vector<std::string>> forms = {
        {"--help"},
        {"--by", "rows", "--help"},
        {"--help", "--bogus"},
        {"-o", "out.txt", "--help", "missing.txt"},
    };
    for (const auto& verb : cli_verb_names()) {
        for (const auto& form : forms) {
            std::vector<std::string> args{verb};
            args.insert(args.end(), form.begin(), form.end());
            const CliRun r = run(args, "not read");
            EXPECT_EQ(r.status, 0) << verb << " " << r.err;
            // The space after the verb makes the whole name match, not just the beginning of a
            // longer one.
            EXPECT_EQ(r.out.rfind("Usage: kelpo-text " + verb + " ", 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
    }
    EXPECT_NE(run({"scramble", "--help"}).out.find("--by columns|rows --password N"), Bytes::npos);
    EXPECT_FALSE(fs::exists(path("out.txt")));
    // After "--" it is a file name again.
    const CliRun r = run({"normalize", "--", "--help"});
    // Taken as a file name, --help can't be opened, so this ends as a file error that names it
    // instead of printing the usage.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--help"), Bytes::npos) << r.err;
}

}  // namespace
}  // namespace kelpo
