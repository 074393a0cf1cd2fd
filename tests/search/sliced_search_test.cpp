// The search over a text in slices against the search over the same bytes in one string:
// random texts cut at random places (inside characters and CR LF too, slices of one byte,
// slices long enough to be searched in place), matches across the cuts, every option, both
// directions, and replace runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "random_text.h"
#include "search/search.h"
#include "search/sliced_search.h"
#include "text/gbk/gbk.h"

namespace kelpo {
namespace {

// Bytes cut into slices at the given offsets; the last non-lead byte is found the slow way.
class Slices : public SlicedText {
public:
    Slices(BytesView text, std::vector<std::size_t> cuts) : m_text(text) {
        for (const std::size_t c : cuts)
            if (c > 0 && c < text.size()) m_ends[c] = true;
        m_ends[text.size()] = true;
    }
    std::size_t size() const override { return m_text.size(); }
    BytesView slice_from(std::size_t offset) const override {
        EXPECT_LT(offset, m_text.size());
        const std::size_t end = m_ends.upper_bound(offset)->first;
        // Another buffer each time, so a view kept past its use is caught by the sanitizers.
        m_copies.emplace_back(m_text.substr(offset, end - offset));
        return m_copies.back();
    }
    std::size_t last_non_lead_before(std::size_t offset) const override {
        return WholeText(m_text).last_non_lead_before(offset);
    }
    std::size_t slice_count() const { return m_ends.size(); }
    void forget_copies() { m_copies.clear(); }

private:
    BytesView m_text;
    std::map<std::size_t, bool> m_ends;
    mutable std::vector<Bytes> m_copies;
};

// Edits in increasing offsets of text, applied from the last.
Bytes apply_edits(BytesView text, const std::vector<TextEdit>& edits) {
    Bytes out(text);
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) out.replace(it->start, it->length, it->bytes);
    return out;
}

// Cuts: a few anywhere, or many close together (single bytes among them), or few far apart.
std::vector<std::size_t> random_cuts(testing::RandomText& rnd, std::size_t size) {
    std::vector<std::size_t> cuts;
    const std::size_t kind = rnd.below(3);
    const std::size_t count = kind == 0 ? rnd.below(6) : kind == 1 ? rnd.below(size / 2 + 2) : 2;
    for (std::size_t i = 0; i < count; ++i) cuts.push_back(rnd.below(size + 1));
    return cuts;
}

FindOptions random_options(testing::RandomText& rnd) {
    FindOptions o = 0;
    if (rnd.coin()) o |= frDown;
    if (rnd.coin()) o |= frMatchCase;
    if (rnd.below(3) == 0) o |= frWholeWord;
    return o;
}

struct Trial {
    Bytes text;
    std::vector<std::size_t> cuts;
};

// Short texts with any cuts, and long ones (past the length the search reads in place) with
// long slices and short ones between them.
Trial random_trial(testing::RandomText& rnd, int round) {
    Trial t;
    if (round % 50 == 0) {
        rnd.narrow(3);
        t.text = rnd.text(12000);
        for (std::size_t at = 0; at < t.text.size(); at += 1 + rnd.below(rnd.coin() ? 9000 : 20))
            t.cuts.push_back(at);
        rnd.narrow(0);
    } else {
        if (round % 3 == 0) rnd.narrow(1 + rnd.below(4), rnd.coin());
        t.text = rnd.text(40);
        t.cuts = random_cuts(rnd, t.text.size());
        rnd.narrow(0);
    }
    return t;
}

TEST(SlicedSearch, FindsWhatTheWholeTextSearchFinds) {
    testing::RandomText rnd(11);
    for (int round = 0; round < 6000; ++round) {
        const Trial t = random_trial(rnd, round);
        Slices sliced(t.text, t.cuts);
        for (int q = 0; q < 6; ++q) {
            const Bytes pattern = rnd.pattern(t.text);
            const FindOptions o = random_options(rnd);
            const std::size_t at = rnd.below(t.text.size() + 1);
            SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(at));
            ASSERT_EQ(pos_forward(sliced, pattern, at, o), pos_forward(t.text, pattern, at, o));
            ASSERT_EQ(pos_backward(sliced, pattern, at, o), pos_backward(t.text, pattern, at, o));
            sliced.forget_copies();
        }
    }
}

TEST(SlicedSearch, ReplaceRunsEqualTheWholeTextRuns) {
    testing::RandomText rnd(12);
    for (int round = 0; round < 4000; ++round) {
        const Trial t = random_trial(rnd, round);
        Slices sliced(t.text, t.cuts);
        const Bytes pattern = rnd.pattern(t.text);
        const Bytes replacement = rnd.coin() ? Bytes() : rnd.text(2);
        const FindOptions o = random_options(rnd);
        const std::size_t bound = rnd.below(t.text.size() + 1);
        const std::size_t max_count = rnd.coin() ? npos : rnd.below(4);
        SCOPED_TRACE("round " + std::to_string(round));
        const ReplaceRunResult a = replace_run(sliced, pattern, replacement, bound, o, max_count);
        const ReplaceRunResult b = replace_run(t.text, pattern, replacement, bound, o, max_count);
        ASSERT_EQ(a.count, b.count);
        ASSERT_EQ(a.last_start, b.last_start);
        if (a.count == 0) continue;
        ASSERT_EQ(a.edit.start, b.edit.start);
        ASSERT_EQ(a.edit.length, b.edit.length);
        ASSERT_EQ(apply_edits(t.text, a.edits), apply_edit(t.text, b.edit));
    }
}

// Matches far apart get edits of their own, so nothing between them is copied; close ones
// share one. The edits together are the run's change, and the selection after it the same.
TEST(SlicedSearch, FarMatchesAreEditsOfTheirOwn) {
    const Bytes gap(70000, '-');
    const Bytes text = "ab" + gap + "ab-ab" + gap + "ab";
    Slices sliced(text, {100, 50000, 100000});
    for (const FindOptions o : {FindOptions(frDown), FindOptions(0)}) {
        const ReplaceRunResult a = replace_run(sliced, "ab", "xyz", o & frDown ? 0 : text.size(), o, npos);
        const ReplaceRunResult b = replace_run(text, "ab", "xyz", o & frDown ? 0 : text.size(), o, npos);
        ASSERT_EQ(a.edits.size(), 3u);
        EXPECT_EQ(a.edits[1].bytes, "xyz-xyz");
        EXPECT_EQ(a.edits[0].bytes.size() + a.edits[2].bytes.size(), 6u);
        EXPECT_EQ(apply_edits(text, a.edits), apply_edit(text, b.edit));
        EXPECT_EQ(a.last_start, b.last_start);
        EXPECT_EQ(a.count, 4u);
    }
}

// Cases at the cuts, each tried with a cut at every offset: a match across it, a character
// whose lead ends one slice, a lone lead before the cut, a whole-word neighbour across it.
TEST(SlicedSearch, MatchesAcrossEveryCut) {
    const struct {
        Bytes text, pattern;
        FindOptions options;
        std::size_t expected;
    } cases[] = {
        {"xx\xD6\xD0yy", "\xD6\xD0y", frDown, 2},
        {"\xD6\xD0\xCE\xC4", "\xD0\xCE", frDown, npos},
        {"\xD6\xD0\xCE\xC4", "\xD0\xCE", 0, npos},
        {"\xD6"
         "a"
         "a",
         "a", frDown, 2},
        {"ab ab", "ab", frDown | frWholeWord, 0},
        {"abab ab", "ab", frDown | frWholeWord, 5},
        {"abab ab", "ab", frWholeWord, 5},
        {"x\r\nab\r\n", "\r\nab", 0, 1},
        {"\x81"
         "aA",
         "a", frDown, 2},
        {"\x81\x81\x81"
         "a",
         "\x81"
         "a",
         frDown, 2},
        {"\x81\x81\x81"
         "a",
         "\x81"
         "a",
         0, 2},
        {"\x81\x81\x81\x81"
         "a",
         "\x81"
         "a",
         frDown, npos},
        {"\x81\x81\x81"
         " a",
         "\x81", 0, 2},
    };
    for (const auto& c : cases) {
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            for (std::size_t cut2 = cut; cut2 <= c.text.size(); ++cut2) {
                Slices sliced(c.text, {cut, cut2});
                const std::size_t found = has_option(c.options, frDown)
                                              ? pos_forward(sliced, c.pattern, 0, c.options)
                                              : pos_backward(sliced, c.pattern, c.text.size(), c.options);
                ASSERT_EQ(found, c.expected)
                    << ::testing::PrintToString(c.text) << " flat "
                    << (has_option(c.options, frDown)
                            ? pos_forward(c.text, c.pattern, 0, c.options)
                            : pos_backward(c.text, c.pattern, c.text.size(), c.options))
                    << " cut at " << cut << ", " << cut2;
            }
        }
    }
}

}  // namespace
}  // namespace kelpo
