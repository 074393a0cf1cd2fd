#include <gtest/gtest.h>

#include "random_text.h"
#include "search/scan.h"
#include "search/search.h"
#include "step_reference.h"

namespace kelpo {
namespace {

constexpr FindOptions kDown = frDown;
constexpr FindOptions kUp = 0;

struct FindCase {
    const char* why;
    Bytes text, pattern;
    FindOptions options;
    std::size_t expected;  // of a new search: the whole text, down from 0 or up from the end
};

std::size_t new_search(const FindCase& c) {
    return (c.options & frDown) ? pos_forward(c.text, c.pattern, 0, c.options)
                                : pos_backward(c.text, c.pattern, c.text.size(), c.options);
}

TEST(PosForwardBackward, CasesThatFollowTheRules) {
    const FindCase cases[] = {
        {"first occurrence down", "xabyab", "ab", kDown, 1},
        {"last occurrence up", "xabyab", "ab", kUp, 4},
        {"absent", "xaby", "ba", kDown, npos},
        {"empty pattern down", "abc", "", kDown, npos},
        {"empty pattern up", "abc", "", kUp, npos},
        {"pattern longer than text", "ab", "abc", kUp, npos},
        {"case folded", "xxABC", "abc", kDown, 2},
        {"case folded, mixed", "aBc", "AbC", kUp, 0},
        {"match case", "ABC abc", "abc", kDown | frMatchCase, 4},
        {"match case up", "abc ABC", "abc", kUp | frMatchCase, 0},
        {"double-byte compared exactly", "\xD6\xD0\xCE\xC4", "\xCE\xC4", kDown, 2},
        {"whole word: underscore is a word byte", "ab_c ab", "ab", kDown | frWholeWord, 5},
        {"whole word between Chinese characters",
         "\xD6\xD0"
         "ab"
         "\xCE\xC4",
         "ab", kDown | frWholeWord, 2},
        {"whole word, digits are word bytes", "ab1 ab", "ab", kDown | frWholeWord, 4},
        {"whole word down: aa", "aaa aa", "aa", kDown | frWholeWord, 4},
        {"whole word up: a a", "ba a a", "a a", kUp | frWholeWord, 3},
        {"whole word up: a in ba", "ba", "a", kUp | frWholeWord, npos},
        {"whole word up: a in ab", "ab", "a", kUp | frWholeWord, npos},
        {"whole word up: a in a ba", "a ba", "a", kUp | frWholeWord, 0},
        {"whole word at both ends of the text", "ab", "ab", kDown | frWholeWord, 0},
        {"whole word across CR LF", "x\r\nab\r\n", "ab", kUp | frWholeWord, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(new_search(c), c.expected) << c.why;
}

// Where whole characters and the whole text's neighbours now decide.
TEST(PosForwardBackward, CasesTheMendsChange) {
    const FindCase cases[] = {
        // Byte-wise searching took these; a match now starts and ends on characters.
        {"straddles two characters", "\xD6\xD0\xCE\xC4", "\xD0\xCE", kDown, npos},
        {"straddles, up", "\xD6\xD0\xCE\xC4", "\xD0\xCE", kUp, npos},
        {"starts on a trail byte",
         "\xD6"
         "a",
         "a", kDown, npos},
        {"a lone lead pattern ends inside a character", "\xD6\xD0", "\xD6", kDown, npos},
        {"a lone lead pattern before a space", "\xD6 ", "\xD6", kDown, 0},
        {"a lone lead in the text takes no pair with a CR", "\xD6\r\n", "\r\n", kUp, 1},
        // Trail bytes are never folded, single letters beside them are.
        {"trail bytes 61 and 41 differ",
         "\x81"
         "A",
         "\x81"
         "a",
         kDown, npos},
        {"trail bytes 61 and 41 differ, up",
         "\x81"
         "a",
         "\x81"
         "A",
         kUp, npos},
        {"same trail byte",
         "\x81"
         "A",
         "\x81"
         "A",
         kDown, 0},
        {"a letter beside a trail byte folds",
         "\x81"
         "aa",
         "A", kDown, 2},
        {"a letter beside a trail byte folds, up",
         "a\x81"
         "a",
         "A", kUp, 0},
        {"a letter after a pair with letter trail",
         "\x81"
         "ab",
         "\x81"
         "aB",
         kDown, 0},
        // Whole word sees the whole text and overlapping occurrences.
        {"ab never inside abab", "abab ab", "ab", kDown | frWholeWord, 5},
        {"ab never inside abab, up", "abab", "ab", kUp | frWholeWord, npos},
        {"a a down in ba a a", "ba a a", "a a", kDown | frWholeWord, 3},
        {"a trail byte that is a letter is no word character",
         "\x81"
         "aab",
         "ab", kDown | frWholeWord, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(new_search(c), c.expected) << c.why;
}

TEST(PosForwardBackward, WindowBoundsAndNeighboursOutsideThem) {
    // Down from 3: "ab" at 3 follows a word byte of the whole text.
    EXPECT_EQ(pos_forward("xx ab", "ab", 3, frDown), 3u);
    EXPECT_EQ(pos_forward("xxxab ab", "ab", 3, frDown | frWholeWord), 6u);
    // Up to 4: a match must end by 4; the byte at 4 still counts as its neighbour.
    EXPECT_EQ(pos_backward("aaa", "aa", 1, 0), npos);
    EXPECT_EQ(pos_backward("ab ab", "ab", 4, 0), 0u);
    EXPECT_EQ(pos_backward("ab abc", "ab", 5, frWholeWord), 0u);
    // From inside a character: the next character is the first place a match can start.
    EXPECT_EQ(pos_forward("\xD6\xD0"
                          "\xD0",
                          "\xD0", 1, frDown),
              2u);
    EXPECT_EQ(pos_forward("ab", "b", 2, frDown), npos);
    EXPECT_EQ(pos_backward("ab", "a", 0, 0), npos);
}

TEST(FoldCase, FoldsSingleByteLettersOnly) {
    EXPECT_EQ(fold_case("abZ_1"), "ABZ_1");
    EXPECT_EQ(fold_case("\x81"
                        "a"
                        "a"),
              "\x81"
              "aA");
    EXPECT_EQ(fold_case("a\xD6\xD0"
                        "b"),
              "A\xD6\xD0"
              "B");
    EXPECT_EQ(fold_case("\xD6\r"
                        "a"),
              "\xD6\rA");  // a lead byte before CR stands alone
    EXPECT_EQ(fold_case("\xFF"
                        "a"),
              "\xFF"
              "A");
}

TEST(CutDialogText, NeverSplitsACharacter) {
    const Bytes ascii(300, 'x');
    EXPECT_EQ(cut_dialog_text(ascii).size(), 255u);
    const Bytes wide = Bytes(254, 'x') + "\xD6\xD0";
    EXPECT_EQ(cut_dialog_text(wide), Bytes(254, 'x'));
    const Bytes pairs = Bytes(1, 'x') + [] {
        Bytes s;
        for (int i = 0; i < 200; ++i) s += "\xD6\xD0";
        return s;
    }();
    EXPECT_EQ(cut_dialog_text(pairs).size(), 255u);
    EXPECT_EQ(cut_dialog_text("ab"), "ab");
}

TEST(BoundaryProbe, AgreesWithAFullParse) {
    testing::RandomText rnd(7);
    for (int round = 0; round < 2000; ++round) {
        const Bytes text = rnd.text(40);
        const auto starts = reference::char_starts(text);
        // From the start upward, from the end downward, and wandering.
        search_detail::BoundaryProbe up(text, 0), down(text, 0), wander(text, 0);
        for (std::size_t q = 0; q <= text.size(); ++q) ASSERT_EQ(up.is_boundary(q), starts[q]);
        for (std::size_t q = text.size() + 1; q-- > 0;) ASSERT_EQ(down.is_boundary(q), starts[q]);
        for (int i = 0; i < 20; ++i) {
            const std::size_t q = rnd.below(text.size() + 1);
            ASSERT_EQ(wander.is_boundary(q), starts[q]) << q;
        }
    }
}

// Texts where long runs of lead-range bytes hide where characters start: hanzi, lone lead
// bytes among them, now and then an ASCII letter.
Bytes lead_heavy_text(testing::RandomText& rnd, std::size_t pieces) {
    static const char* const kinds[] = {"\xD6\xD0", "\xCE\xC4", "\xD6", "\x81", "\xFE", "a"};
    Bytes text;
    for (std::size_t i = 0; i < pieces; ++i) text += kinds[rnd.below(rnd.coin() ? 5 : 6)];
    return text;
}

TEST(BoundaryIndex, FloorIsABoundaryAtMostOneStrideBefore) {
    testing::RandomText rnd(3);
    for (int round = 0; round < 500; ++round) {
        const Bytes text = round % 2 ? rnd.text(60) : lead_heavy_text(rnd, rnd.below(80));
        const auto starts = reference::char_starts(text);
        for (std::size_t stride : {1, 2, 3, 7, 1024}) {
            const BoundaryIndex index(text, stride);
            for (std::size_t q = 0; q <= text.size(); ++q) {
                const std::size_t f = index.floor(q);
                ASSERT_LE(f, q);
                ASSERT_LE(q - f, stride) << q;
                ASSERT_TRUE(starts[f]) << round << " stride " << stride << " q " << q;
            }
        }
    }
}

// Longer texts, where the index starts its walk again after a byte that is no lead byte
// near each mark, and runs of lead-range bytes longer than that look-back.
TEST(BoundaryIndex, LongTextsWithLongLeadRunsGetBoundaries) {
    testing::RandomText rnd(4);
    for (int round = 0; round < 60; ++round) {
        const Bytes text = lead_heavy_text(rnd, 200 + rnd.below(1500));
        const auto starts = reference::char_starts(text);
        for (std::size_t stride : {40, 64, 65, 100, 333}) {
            const BoundaryIndex index(text, stride);
            for (std::size_t q = 0; q <= text.size(); ++q) {
                const std::size_t f = index.floor(q);
                ASSERT_LE(q - f, stride) << q;
                ASSERT_TRUE(starts[f]) << round << " stride " << stride << " q " << q;
            }
        }
    }
}

// Known boundaries only shorten the parse: every search finds what it finds without them.
TEST(PosForwardBackward, KnownBoundariesChangeNoResult) {
    testing::RandomText rnd(13);
    for (int round = 0; round < 6000; ++round) {
        rnd.narrow(rnd.below(5), rnd.below(3) == 0);
        const Bytes text = round % 3 ? lead_heavy_text(rnd, rnd.below(120)) : rnd.text(60);
        const Bytes pattern = rnd.pattern(text);
        const FindOptions options = (rnd.coin() ? frMatchCase : 0) | (rnd.coin() ? frWholeWord : 0);
        const BoundaryIndex index(text, 1 + rnd.below(9));
        const std::size_t at = rnd.below(text.size() + 1);
        const FindOptions down = options | frDown;
        ASSERT_EQ(pos_forward(text, pattern, at, down, &index), pos_forward(text, pattern, at, down))
            << round << " forward from " << at;
        ASSERT_EQ(pos_backward(text, pattern, at, options, &index), pos_backward(text, pattern, at, options))
            << round << " backward to " << at;
    }
}

// The engine against the plain model of the rules, on random texts, both directions, every
// combination of match case and whole word, from random places.
TEST(PosForwardBackward, AgreeWithTheModelOnRandomTexts) {
    testing::RandomText rnd(11);
    for (int round = 0; round < 30000; ++round) {
        rnd.narrow(rnd.below(5), rnd.below(3) == 0);
        const Bytes text = rnd.text(round % 10 == 0 ? 300 : 16);
        const Bytes pattern = rnd.pattern(text);
        const FindOptions options = (rnd.coin() ? frMatchCase : 0) | (rnd.coin() ? frWholeWord : 0) | frDown;
        const std::size_t at = rnd.below(text.size() + 1);
        const std::size_t f = reference::pos_forward(text, at, text.size(), pattern, options);
        ASSERT_EQ(pos_forward(text, pattern, at, options), f ? at + f - 1 : npos)
            << round << " forward from " << at;
        const std::size_t b = reference::pos_backward(text, 0, at, pattern, options);
        ASSERT_EQ(pos_backward(text, pattern, at, options & ~frDown), b ? b - 1 : npos)
            << round << " backward to " << at;
    }
}

// Backward scanning in blocks gives the same matches whatever the block size.
TEST(RunUp, BlockSizeDoesNotMatter) {
    testing::RandomText rnd(5);
    for (int round = 0; round < 3000; ++round) {
        rnd.narrow(rnd.below(5), rnd.below(3) == 0);
        const Bytes text = rnd.text(60);
        const Bytes pattern = rnd.pattern(text);
        const Bytes replacement = rnd.text(2);
        const bool match_case = rnd.coin(), whole_word = rnd.coin();
        const search_detail::Matcher matcher(pattern, match_case);
        const std::size_t end = rnd.below(text.size() + 1);
        const auto all = search_detail::run_up(matcher, text, end, replacement, whole_word, npos, 1 << 20);
        for (std::size_t block : {1, 2, 3, 7}) {
            ASSERT_EQ(search_detail::run_up(matcher, text, end, replacement, whole_word, npos, block), all)
                << round << " block " << block;
        }
    }
}

TEST(ReplaceRun, EditCoversTheMatchesAndSelectsTheLastInsertion) {
    const auto down = replace_run("xaby ab", "ab", "Q", 0, frDown, npos);
    EXPECT_EQ(down.count, 2u);
    EXPECT_EQ(down.edit.start, 1u);
    EXPECT_EQ(down.edit.length, 6u);
    EXPECT_EQ(down.edit.bytes, "Qy Q");
    EXPECT_EQ(apply_edit("xaby ab", down.edit), "xQy Q");
    EXPECT_EQ(down.last_start, 4u);

    const auto up = replace_run("xaby ab", "ab", "QQQ", 7, 0, npos);
    EXPECT_EQ(apply_edit("xaby ab", up.edit), "xQQQy QQQ");
    EXPECT_EQ(up.last_start, 1u);

    const auto one = replace_run("ab ab", "ab", "", 0, frDown, 1);
    EXPECT_EQ(one.count, 1u);
    EXPECT_EQ(apply_edit("ab ab", one.edit), " ab");

    const auto none = replace_run("ab ab", "x", "y", 0, frDown, npos);
    EXPECT_EQ(none.count, 0u);
}

TEST(ReplaceRun, AByAaTurnsEveryAIntoAaOnce) {
    for (const FindOptions dir : {kDown, kUp}) {
        const Bytes text = "a ba aa";
        const auto r = replace_run(text, "a", "aa", dir ? 0 : text.size(), dir, npos);
        EXPECT_EQ(r.count, 4u);
        EXPECT_EQ(apply_edit(text, r.edit), "aa baa aaaa");
    }
}

// Inserted bytes join their neighbours as the text now stands, and the next search sees that.
TEST(ReplaceRun, InsertedBytesJoinTheirNeighbours) {
    // Down: the inserted lone lead D6 takes the "a" after it as its trail byte.
    const auto joined = replace_run("aa", "a", "\xD6", 0, frDown, npos);
    EXPECT_EQ(joined.count, 1u);
    EXPECT_EQ(apply_edit("aa", joined.edit), "\xD6"
                                             "a");
    // Down: the inserted "a" becomes the trail byte of the lone lead before it, so it is no
    // word character for the next whole-word match right after it.
    const auto trail = replace_run("\xD6  ", " ", "a", 0, frDown | frWholeWord, npos);
    EXPECT_EQ(trail.count, 2u);
    EXPECT_EQ(apply_edit("\xD6  ", trail.edit), "\xD6"
                                                "aa");
    const auto apart = replace_run("xaxa", "x", "\xD6", 0, frDown, npos);
    EXPECT_EQ(apply_edit("xaxa", apart.edit), "\xD6"
                                              "a\xD6"
                                              "a");
    // Up: " D6" ends in a lone lead; once the later one is replaced by "a", the earlier one
    // would end inside the character D6 "a".
    const Bytes text = " \xD6 \xD6";
    const auto up = replace_run(text, " \xD6", "a", text.size(), 0, npos);
    EXPECT_EQ(up.count, 1u);
    EXPECT_EQ(apply_edit(text, up.edit), " \xD6"
                                         "a");
    EXPECT_EQ(apply_edit(text, replace_run(text, " \xD6", "a", 0, frDown, npos).edit), "aa");
}

}  // namespace
}  // namespace kelpo
