/*
 * Drives the find and replace verbs through run and checks exit status, standard output and
 * standard error together. Find prints byte offsets, one to a line, and exits 0, or 1 when nothing
 * matches; replace prints the text, puts its count on standard error and exits 0 either way; a
 * refused call exits 2 and prints only a message. The fixed cases compare with golden files or
 * literal bytes. The random cases compare with window_steps, which takes the same text through the
 * window's own search code in this process, so the two paths must agree on offsets, text and
 * count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli_run.h"
#include "random_text.h"
#include "search/search_state.h"

namespace kelpo {
namespace {

namespace fs = std::filesystem;

class SearchCliTest : public CliTest {
protected:
    // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the path is returned and a run can read them. Binary mode keeps CR LF and lone LF as
    // given. Returning the path lets a call stand directly inside an argument list.
    std::string write(const std::string& name, const Bytes& bytes) {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // The verb goes in front and the fixture last, as the input file. args is taken by value, so
    // the tables of cases stay unchanged.
    CliRun run_on_fixture(const char* verb, std::vector<std::string> args) {
        args.insert(args.begin(), verb);
        args.push_back(fixture("search.txt"));
        return run(args);
    }
};

TEST_F(SearchCliTest, FindPrintsEveryFindNextOffsetAsItsGoldenFile) {
    const struct {
        std::vector<std::string> args;
        const char* golden;
    } cases[] = {
        // "\xD6" "ab" on the last line is no match: its "a" is the trail byte of a character.
        {{"--pattern", "ab"}, "search.find.ab"},
        {{"--pattern=ab", "--match-case"}, "search.find.ab-case"},
        {{"--whole-word", "--pattern", "ab"}, "search.find.ab-word"},
        {{"--pattern", "ab", "--whole-word", "--up"}, "search.find.ab-word-up"},
        {{"--pattern", "墨舟"}, "search.find.mozhou"},
        {{"--up", "--pattern", "墨舟"}, "search.find.mozhou-up"},
        // Whole word looks at the bytes around a match in the whole text.
        {{"--pattern", "a a", "--whole-word"}, "search.find.a_a-word"},
        {{"--pattern", "aa", "--whole-word"}, "search.find.aa-word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const CliRun r = run_on_fixture("find", c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, read_file_bytes(fixture(c.golden)));
    }
}

TEST_F(SearchCliTest, ReplaceWritesTheTextAsItsGoldenFileAndCountsOnStandardError) {
    const struct {
        std::vector<std::string> args;
        const char* golden;
        const char* count;
    } cases[] = {
        {{"--pattern", "ab", "--with", "中文"}, "search.replace.ab", "8\n"},
        {{"--pattern", "ab", "--with", "", "--match-case", "--whole-word"},
         "search.replace.ab-case-word-delete",
         "2\n"},
        // Each "a" is doubled once: the inserted text is not searched again.
        {{"--pattern", "a", "--with", "aa", "--match-case"}, "search.replace.a-aa", "14\n"},
        {{"--pattern", "墨舟", "--with", "Kelpo", "--up"}, "search.replace.mozhou-up", "3\n"},
        // The pattern file's final CR LF is part of the pattern.
        {{"--pattern-file", fixture("search.pattern-x-crlf"), "--with-file", fixture("search.with-dash")},
         "search.replace.files",
         "1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const CliRun r = run_on_fixture("replace", c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The count and its line feed must be the whole of standard error, so a stray warning
        // fails the test as well as a wrong count.
        EXPECT_EQ(r.err, c.count);
        EXPECT_EQ(r.out, read_file_bytes(fixture(c.golden)));
    }
}

TEST_F(SearchCliTest, NothingFoundFindExitsOneReplaceWritesTheTextUnchanged) {
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, the "a" would become part of \xD0. The offsets are "ab" 0-1, CR LF 2-3, D6 D0 4-5,
    // "a" 6, CE C4 7-8 and CR LF 9-10.
    const Bytes text = "ab\r\n\xD6\xD0"
                       "a\xCE\xC4\r\n";
    const std::string lf_only = write("x-lf", "ab\n");  // the text breaks its lines with CR LF
    // These two bytes do stand in the text, at offsets 5 and 6, but 5 is the trail byte of the
    // pair that starts at 4, so a plain byte search would wrongly match here. They go through a
    // file because as an argument they would be refused as not UTF-8.
    const std::string straddle = write("straddle", "\xD0"
                                                   "a");  // ends one character, starts one
    // The last two rows fail on the options alone: the text has "ab" but no "AB", and the "b" at
    // offset 1 follows the word byte "a".
    const std::vector<std::string> patterns[] = {
        {"--pattern", "zz"},
        {"--pattern", ""},  // an empty pattern is never found
        {"--pattern=", "--up"},
        {"--pattern-file", lf_only},
        {"--pattern-file", straddle},
        {"--pattern", "AB", "--match-case"},
        {"--pattern", "b", "--whole-word"},
    };
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.back());
        std::vector<std::string> args{"find"};
        args.insert(args.end(), p.begin(), p.end());
        const CliRun f = run(args, text);
        EXPECT_EQ(f.status, 1) << f.err;
        EXPECT_EQ(f.out, "");
        EXPECT_EQ(f.err, "");

        // Only the verb in slot 0 changes and --with is added, so replace gets the very pattern
        // and flags that find has just failed on.
        args[0] = "replace";
        args.insert(args.end(), {"--with", "x"});
        const CliRun r = run(args, text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, text);
        EXPECT_EQ(r.err, "0\n");
    }
    // The bytes of double-byte characters are no word bytes: the "a" after 中 is a whole word.
    const CliRun between = run({"find", "--pattern", "a", "--whole-word"}, text);
    EXPECT_EQ(between.status, 0);
    EXPECT_EQ(between.out, "6\n");
}

TEST_F(SearchCliTest, TerminalTextIsUtf8TakenAsGbk) {
    // GBK bytes, while the patterns below are UTF-8 literals, so a match proves the conversion.
    // Offsets count bytes of this text: D6 D0 at 0, CE C4 at 2, A1 A4 at 5, A3 A1 at 8, "ab" at
    // 11.
    const Bytes text = "\xD6\xD0\xCE\xC4 \xA1\xA4 \xA3\xA1 ab\r\n";
    const struct {
        const char* pattern;
        const char* offsets;
    } found[] = {
        {"中文", "0\n"},
        {"文", "2\n"},
        {"·", "5\n"},   // U+00B7, A1 A4
        {"！", "8\n"},  // U+FF01, A3 A1
        {"文 · ！ ab\r\n", "2\n"},
    };
    for (const auto& c : found) {
        SCOPED_TRACE(c.pattern);
        const CliRun r = run({"find", "--pattern", c.pattern}, text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.offsets);
    }
    // The replacement is converted too: 墨舟 is six bytes as the UTF-8 argument and goes into the
    // text as the four bytes C4 AB D6 DB.
    const CliRun r = run({"replace", "--pattern", "ab", "--with", "墨舟"}, text);
    EXPECT_EQ(r.out, "\xD6\xD0\xCE\xC4 \xA1\xA4 \xA3\xA1 \xC4\xAB\xD6\xDB\r\n");
    // GB18030's own pair for €, not GBK's one-byte 0x80.
    EXPECT_EQ(run({"replace", "--pattern", "ab", "--with", "€"}, text).out,
              "\xD6\xD0\xCE\xC4 \xA1\xA4 \xA3\xA1 \xA2\xE3\r\n");
}

TEST_F(SearchCliTest, TerminalTextGbkCannotHoldIsAUsageError) {
    // Byte positions in the messages count from zero: in "ab" followed by D6 D0, bytes 0 and 1 are
    // good and byte 2 is the first that breaks UTF-8.
    const struct {
        const char* option;
        const char* value;
        const char* in_message;
    } cases[] = {
        {"--pattern", "a\u0080", "(U+0080) has no GBK form"},
        {"--with", "😀", "😀 (U+1F600) has no GBK form"},
        {"--with", "\uD55C", "한 (U+D55C) has no GBK form"},
        {"--pattern", "\xFF", "not UTF-8"},
        {"--pattern", "ab\xD6\xD0", "not UTF-8 text (byte 2)"},  // GBK bytes typed raw
        {"--pattern", "\xC0\xAF", "not UTF-8"},                  // overlong "/"
        {"--with", "\xED\xA0\x80", "not UTF-8"},                 // a surrogate
        {"--pattern", "\xE4\xB8", "not UTF-8"},                  // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_message);
        // One side is made a std::string because == on two char pointers would compare addresses,
        // not text.
        const bool is_pattern = c.option == std::string("--pattern");
        // Only the option under test gets the bad value; the other gets a plain "ab" or "x", so
        // the refusal can come from no other option than the one the message must name.
        const CliRun r = run({"replace", "--pattern", is_pattern ? c.value : "ab", "--with",
                              is_pattern ? "x" : c.value, "-o", path("out.txt")},
                             "ab\r\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.option), Bytes::npos) << r.err;
        EXPECT_NE(r.err.find(c.in_message), Bytes::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.txt")));
    }
}

TEST_F(SearchCliTest, UsageErrorsExitTwoWithOneLineAndWriteNothing) {
    // The length is passed because a string built from the bare literal would end at the zero
    // byte. The same holds for the next one, whose zero byte is its fourth and last.
    const std::string zero = write("zero", Bytes("a\0b", 3));
    const std::string wide = write("wide", Bytes("\xFF\xFE"
                                                 "a\0",
                                                 4));  // UTF-16 "a"
    const std::string ok = write("ok", "ab");
    // As an argument this is 384 bytes of UTF-8. The message must say 256, so the length is
    // measured after conversion to GBK.
    const Bytes long_han = [] {
        Bytes s;
        for (int i = 0; i < 128; ++i) s += "中";  // 256 bytes in GBK
        return s;
    }();
    // The rows with /dev/zero can pass only if a zero byte is refused before the whole file is
    // read, as that file has no end.
    const struct {
        std::vector<std::string> args;
        std::string in_message;
    } cases[] = {
        {{"find"}, "--pattern TEXT or --pattern-file FILE is required"},
        {{"find", "--up"}, "is required"},
        {{"replace", "--pattern", "a"}, "--with TEXT or --with-file FILE is required"},
        {{"replace", "--with", "a"}, "--pattern TEXT or --pattern-file FILE is required"},
        {{"find", "--pattern", "a", "--pattern-file", ok}, "exclude each other"},
        {{"replace", "--pattern", "a", "--with", "b", "--with-file", ok}, "exclude each other"},
        {{"find", "--pattern", "a", "--with", "b"}, "has no option --with"},
        {{"find", "--pattern", "a", "--pattern", "b"}, "given twice"},
        {{"find", "--pattern"}, "needs a value"},
        {{"find", "--pattern", Bytes(256, 'a')}, "256 bytes"},
        {{"find", "--pattern", long_han}, "256 bytes"},
        {{"find", "--pattern-file", zero}, "zero byte at offset 1"},
        {{"find", "--pattern-file", wide}, "zero byte at offset 3"},
        {{"replace", "--pattern", "a", "--with-file", zero}, "zero byte at offset 1"},
        {{"find", "--pattern-file", "/dev/zero"}, "zero byte at offset 0"},
        {{"replace", "--pattern", "a", "--with-file", "/dev/zero"}, "zero byte at offset 0"},
        {{"find", "--pattern-file", path("missing")}, path("missing")},
        {{"replace", "--pattern", "a", "--with-file", path("missing")}, path("missing")},
        {{"find", "--pattern", "a", "--match-case=yes"}, "takes no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_message);
        std::vector<std::string> args = c.args;
        // The output option goes in right after the verb, not at the end: the row that ends in a
        // bare --pattern must keep it last, or the option would no longer lack its value.
        args.insert(args.begin() + 1, {"-o", path("out.txt")});
        const CliRun r = run(args, "a\r\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.in_message), Bytes::npos) << r.err;
        // Exactly one line feed: the message is a single line, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(path("out.txt")));
    }
}

TEST_F(SearchCliTest, PatternLengthUpTo255BytesIsSearched) {
    // 127 characters are 381 bytes as UTF-8 but 254 in GBK, the longest run of double-byte
    // characters within 255 bytes. A limit applied to the argument as typed would refuse it.
    Bytes han;
    for (int i = 0; i < 127; ++i) han += "中";
    const Bytes gbk_han = [] {
        Bytes s;
        for (int i = 0; i < 127; ++i) s += "\xD6\xD0";
        return s;
    }();
    const struct {
        // Both texts start with one "b", so the only match is at offset 1; offset 0 would mean
        // that the pattern was not compared in full.
        Bytes pattern, text;
    } cases[] = {
        {Bytes(255, 'a'), "b" + Bytes(255, 'a') + "\r\n"}, {han, "b" + gbk_han + "b"},  // 254 bytes
    };
    for (const auto& c : cases) {
        const CliRun r = run({"find", "--pattern", c.pattern}, c.text);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "1\n");
    }
}

TEST_F(SearchCliTest, OutputOptionTakesTheTextOrTheOffsets) {
    const CliRun r = run({"replace", "--pattern", "b", "--with", "c", "-o", path("r.txt")}, "abab");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The count stays on standard error even when the text goes to a file.
    EXPECT_EQ(r.err, "2\n");
    EXPECT_EQ(read_file_bytes(path("r.txt")), "acac");

    const CliRun f = run({"find", "--output", path("f.txt"), "--pattern", "b"}, "abab");
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(read_file_bytes(path("f.txt")), "1\n3\n");

    // Nothing found is still a result: the file is written, empty.
    const CliRun none = run({"find", "-o", path("n.txt"), "--pattern", "z"}, "abab");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(read_file_bytes(path("n.txt")), "");
}

// What the window's search component does with the same text, for one dialog opened anew:
// Find Next pressed until nothing is left, or Replace All pressed once.
struct WindowSteps {
    // Kept in the form find prints, a decimal offset and a line feed for each match in the order
    // found, so it compares directly with standard output and an upward search has its order
    // checked too.
    Bytes offsets;
    // The whole text after Replace All, equal to the input when nothing matched.
    Bytes replaced;
    std::size_t count = 0;
};

WindowSteps window_steps(const Bytes& text, const Bytes& pattern, const Bytes& with, FindOptions options) {
    WindowSteps out;
    {
        // This state lives only in the inner block; Replace All below gets one of its own, so
        // nothing the find loop leaves behind can affect it.
        SearchState state;
        start_dialog_period(state);
        const DialogTexts dialog{pattern, with, options};
        ByteRange selection = ByteRange::at(text.size() / 2, 0);  // a new search ignores the caret
        // Each match becomes the selection for the next call, which is how the search moves on.
        // The loop ends at the first step without a selection; if that is the very first, offsets
        // stays empty and the caller expects status 1.
        for (;;) {
            const FindStep step = do_find(state, dialog, {text, selection});
            if (!step.select) break;
            selection = *step.select;
            out.offsets += std::to_string(selection.start) + "\n";
        }
    }
    SearchState state;
    start_dialog_period(state);
    const DialogTexts dialog{pattern, with, static_cast<FindOptions>(options | frReplaceAll)};
    ReplaceCall call(state, false);
    const ReplaceOutcome r = call.replace_rest(dialog, {text, {0, 0}});
    // No edit means nothing was replaced, and the text then stands as it is, just as replace
    // writes it.
    out.replaced = r.edit ? apply_edit(text, *r.edit) : text;
    out.count = r.count;
    return out;
}

// Kilobytes of lead-range bytes, where only the rare ASCII letter shows where a character
// starts.
Bytes long_lead_run(testing::RandomText& random) {
    // The lone lead bytes shift the pairing of what follows: 81 before D6 D0 is read as 81 D6,
    // which leaves D0 to pair with the next byte. The "a" must stay at index 4, where the loop
    // picks it.
    static const char* const kinds[] = {"\xD6\xD0", "\xCE\xC4", "\xD6", "\x81", "a"};
    Bytes text;
    for (int i = 0; i < 3000; ++i) text += kinds[random.below(40) == 0 ? 4 : random.below(4)];
    return text;
}

// The 300 random cases in parts, one test each, so that no single test runs long under the
// sanitizers: every part draws the cases before its own again and runs only its own.
class SearchCliRandomParts : public SearchCliTest, public ::testing::WithParamInterface<int> {};

// Times the six parts of the range below this gives the 300 cases, so changing either number
// changes how many are run.
constexpr int kRandomCasesPerPart = 50;

TEST_P(SearchCliRandomParts, AgreesWithTheWindowsStepsOnRandomTexts) {
    // The seed is fixed, so every part draws the same sequence and a failing case comes back on
    // the next run.
    testing::RandomText random(2024);
    const int first = GetParam() * kRandomCasesPerPart;
    // The count starts at zero, not at first: part 2 has first = 100, draws cases 0 to 99 without
    // running them, then runs 100 to 149.
    for (int i = 0; i < first + kRandomCasesPerPart; ++i) {
        if (i % 50 == 0) random.narrow(i == 0 ? 0 : 2 + random.below(4), i % 100 == 50);
        // Cases 19, 39, 59 and so on get the long text, 15 of the 300; the others stay short.
        const Bytes raw = i % 20 == 19 ? long_lead_run(random) : random.text(40);
        // The commands are given raw and load it themselves, yet their offsets and output are held
        // against this loaded form, so the loading is compared too.
        const Bytes text = load_text_bytes(raw, "random");
        const Bytes pattern = random.pattern(text);
        // In about a quarter of the cases the replacement holds the pattern twice, so searching
        // the inserted text again would show as a wrong count or text.
        const Bytes with = random.below(4) == 0 ? pattern + pattern : random.text(3);
        FindOptions options = random.coin() ? frDown : 0;
        if (random.coin()) options |= frMatchCase;
        if (random.coin()) options |= frWholeWord;
        // The skip has to come after the last draw. Skipping earlier would leave the generator at
        // another place, and each part would test cases other than its own. A new random draw
        // belongs above this line too.
        if (i < first) continue;
        const WindowSteps want = window_steps(text, pattern, with, options);

        std::vector<std::string> flags;
        // The defaults are opposite: the options search upward unless frDown is set, while the
        // command line searches downward unless told --up.
        if (!(options & frDown)) flags.push_back("--up");
        if (options & frMatchCase) flags.push_back("--match-case");
        if (options & frWholeWord) flags.push_back("--whole-word");
        const std::string input = write("in.txt", raw);
        // The pattern goes through a file because its bytes need not be UTF-8. This line also
        // writes "p", which the replace arguments below only name, so it must stay ahead of the
        // runs.
        std::vector<std::string> find{"find", "--pattern-file", write("p", pattern), input};
        find.insert(find.end(), flags.begin(), flags.end());
        std::vector<std::string> replace{"replace",     "--pattern-file", path("p"),
                                         "--with-file", write("w", with), input};
        replace.insert(replace.end(), flags.begin(), flags.end());

        SCOPED_TRACE(::testing::PrintToString(raw) + " / " + ::testing::PrintToString(pattern) + " / " +
                     ::testing::PrintToString(with) + " options " + std::to_string(options));
        const CliRun f = run(find);
        EXPECT_EQ(f.status, want.offsets.empty() ? 1 : 0) << f.err;
        EXPECT_EQ(f.out, want.offsets);
        const CliRun r = run(replace);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, want.replaced);
        EXPECT_EQ(r.err, std::to_string(want.count) + "\n");
        // EXPECT checks do not stop the test, so this ends the part at its first failing case
        // instead of reporting each later one as well.
        if (HasFailure()) return;
    }
}

// Cases 0-299.
INSTANTIATE_TEST_SUITE_P(Parts, SearchCliRandomParts, ::testing::Range(0, 6));

TEST_F(SearchCliTest, HelpListsFindAndReplace) {
    const CliRun help = run({"--help"});
    // The two leading spaces tie the match to the indented list of verbs, so the same words inside
    // a sentence would not do.
    EXPECT_NE(help.out.find("  find --pattern TEXT|--pattern-file FILE"), Bytes::npos);
    EXPECT_NE(help.out.find("  replace --pattern TEXT|--pattern-file FILE --with TEXT|--with-file"),
              Bytes::npos);
}

}  // namespace
}  // namespace kelpo
