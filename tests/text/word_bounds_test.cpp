// The word keys' stops: runs of one kind, punctuation and the meeting of hanzi, letters and
// digits included.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "text/gbk/gbk.h"
#include "text/gbk/word_bounds.h"

namespace kelpo {
namespace {

// GBK bytes of the characters used below.
#define NI "\xC4\xE3"            // 你
#define HAO "\xBA\xC3"           // 好
#define COMMA "\xA3\xAC"         // ，
#define SHI "\xCA\xC0"           // 世
#define JIE "\xBD\xE7"           // 界
#define STOP "\xA1\xA3"          // 。
#define DI "\xB5\xDA"            // 第
#define ZHANG "\xD5\xC2"         // 章
#define FW1 "\xA3\xB1"           // １
#define FW2 "\xA3\xB2"           // ２
#define FWA "\xA3\xC1"           // Ａ
#define IDSP "\xA1\xA1"          // the ideographic space
#define KANA "\xA4\xA2"          // あ
#define FORM "\x81\x30\x81\x30"  // a four-byte character

// Feeds word_end its own last result, starting from offset 0, so "foo  bar" gives 5 and then 8.
// The loop ends only when a stop reaches the size, so word_end must move forward at each call. An
// empty text gives an empty list.
std::vector<std::size_t> stops_right(BytesView t) {
    std::vector<std::size_t> out;
    for (std::size_t p = 0; p < t.size();) out.push_back(p = word_end(t, p));
    return out;
}

// The same walk from the end with word_start: the stops are the starts of words in falling order,
// and for a text that has bytes the last one is 0.
std::vector<std::size_t> stops_left(BytesView t) {
    std::vector<std::size_t> out;
    for (std::size_t p = t.size(); p > 0;) out.push_back(p = word_start(t, p));
    return out;
}

TEST(WordBounds, StopsAtPunctuationAndWhereKindsMeet) {
    struct Case {
        const char* name;
        // The macros join with their neighbours into one literal. Escapes are read before the
        // join, which is why "\x80\xFF" and "ab" stand apart: written together, a and b would
        // count as hex digits of the last escape.
        Bytes text;
        // Offsets count bytes, not characters: FORM NI "1" is 4 + 2 + 1 bytes, so going right it
        // stops at 6 and 7.
        std::vector<std::size_t> right, left;
    } cases[] = {
        {"hanzi and punctuation", NI HAO COMMA SHI JIE STOP, {4, 6, 10, 12}, {10, 6, 4, 0}},
        {"letters and digits", "abc123def", {3, 6, 9}, {6, 3, 0}},
        {"hanzi then letters", NI HAO "abc", {4, 7}, {4, 0}},
        {"blanks go with the word before", "foo  bar", {5, 8}, {5, 0}},
        {"ASCII punctuation", "a.b", {1, 2, 3}, {2, 1, 0}},
        {"a run of punctuation is one stop", "ok?!" STOP "x", {2, 6, 7}, {6, 2, 0}},
        {"full-width digits", DI FW1 FW2 ZHANG, {2, 6, 8}, {6, 2, 0}},
        {"full-width letters are letters", FWA "A1", {3, 4}, {3, 0}},
        {"ideographic space is blank", NI IDSP HAO, {4, 6}, {4, 0}},
        {"kana are letters beside hanzi", NI KANA "b", {2, 5}, {2, 0}},
        {"a four-byte character is hanzi", FORM NI "1", {6, 7}, {6, 0}},
        {"boxed bytes are their own run",
         "\x80\xFF"
         "ab",
         {2, 4},
         {2, 0}},
        {"a line break is a word", "x\r\ny", {1, 3, 4}, {3, 1, 0}},
        {"blanks that start a line", "a\r\n  b", {1, 3, 5, 6}, {5, 3, 1, 0}},
        {"empty", "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stops_right(c.text), c.right);
        EXPECT_EQ(stops_left(c.text), c.left);
    }
}

// A double-click's word: the run of the kind under the pointer, never past punctuation.
TEST(WordBounds, TheWordAtACharacterIsItsRun) {
    struct Case {
        const char* name;
        Bytes text;
        std::size_t pos;
        // First byte and one past the last. Blanks are a run of their own here, {1, 4} in "a   b",
        // though word_end takes them along with the word before. At the end of the text the range
        // is empty.
        std::pair<std::size_t, std::size_t> want;
    } cases[] = {
        {"hanzi before punctuation", NI HAO COMMA SHI JIE, 2, {0, 4}},
        {"the punctuation itself", NI HAO COMMA SHI JIE, 4, {4, 6}},
        {"hanzi after punctuation", NI HAO COMMA SHI JIE, 8, {6, 10}},
        {"letters between digits", "12abc34", 3, {2, 5}},
        {"blanks", "a   b", 2, {1, 4}},
        {"a line break", "a\r\nb", 1, {1, 3}},
        {"a four-byte character with hanzi", NI FORM, 2, {0, 6}},
        {"past the end", "ab", 2, {2, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(word_at(c.text, c.pos), c.want) << c.name;
}

// Any bytes: every stop is a character boundary strictly past (or before) where it started,
// and the word at a character holds it.
TEST(WordBounds, StopsAreBoundariesAndAlwaysMove) {
    // The seed is fixed, so a failing round comes back with the same bytes on the next run.
    std::mt19937 rng(7);
    const unsigned char bytes[] = {'a', '1', ' ', '.', '\r', '\n', 0x81, 0x30, 0xA1, 0xA3, 0xB0, 0xFF, 0x80};
    for (int round = 0; round < 300; ++round) {
        Bytes t;
        for (int i = static_cast<int>(rng() % 40); i > 0; --i)
            t += static_cast<char>(bytes[rng() % sizeof bytes]);
        std::vector<bool> boundary(t.size() + 1, false);
        // CR LF is marked as one step, so a stop between the two fails. Other bytes advance by
        // gb18030_char_length, and the end of the text is a boundary too.
        for (std::size_t i = 0; i < t.size();) {
            boundary[i] = true;
            i += (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : gb18030_char_length(t, i);
        }
        boundary[t.size()] = true;
        for (std::size_t p = 0; p <= t.size(); ++p) {
            if (!boundary[p]) continue;
            const std::size_t r = word_end(t, p), l = word_start(t, p);
            ASSERT_TRUE(boundary[r] && boundary[l]) << round << " at " << p;
            // At the end word_at gives an empty range, which would fail p < to.
            if (p < t.size()) {
                const auto [from, to] = word_at(t, p);
                ASSERT_TRUE(boundary[from] && boundary[to] && from <= p && p < to) << round << " at " << p;
            }
            // At the two ends the calls stay put. Elsewhere they must move, or the loops in
            // stops_right and stops_left would not finish.
            ASSERT_TRUE(p == t.size() ? r == p : r > p) << round << " at " << p;
            ASSERT_TRUE(p == 0 ? l == 0 : l < p) << round << " at " << p;
        }
    }
}

}  // namespace
}  // namespace kelpo
