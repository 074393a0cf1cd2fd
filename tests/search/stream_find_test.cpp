// The streamed finder against the window's own steps over the whole text: the same offsets
// for Find Next pressed again and again, the same text after Replace All, whatever sizes the
// text comes in (so matches, characters and the bytes a match depends on are cut everywhere).
#include <gtest/gtest.h>

#include "random_text.h"
#include "search/search_state.h"
#include "search/stream_find.h"

namespace kelpo {
namespace {

struct Steps {
    std::vector<std::size_t> offsets;
    Bytes replaced;
    std::size_t count = 0;
};

Steps window_steps(BytesView text, BytesView pattern, BytesView with, FindOptions options) {
    Steps out;
    {
        SearchState state;
        start_dialog_period(state);
        const DialogTexts dialog{pattern, with, options};
        ByteRange selection{0, 0};
        for (;;) {
            const FindStep step = do_find(state, dialog, {text, selection});
            if (!step.select) break;
            selection = *step.select;
            out.offsets.push_back(selection.start);
        }
    }
    SearchState state;
    start_dialog_period(state);
    const DialogTexts dialog{pattern, with, static_cast<FindOptions>(options | frReplaceAll)};
    ReplaceCall call(state, false);
    const ReplaceOutcome r = call.replace_rest(dialog, {text, {0, 0}});
    out.replaced = r.edit ? apply_edit(text, *r.edit) : Bytes(text);
    out.count = r.count;
    return out;
}

// Collects what a finder reports, and writes the replaced text as a streamed replace does.
class Collect final : public MatchSink {
public:
    Collect(const StreamFinder& finder, BytesView with, std::size_t m)
        : m_finder(finder), m_with(with), m_m(m) {}
    void match(std::size_t offset) override {
        EXPECT_GE(offset, m_settled) << "a match before the offset settled";
        offsets.push_back(offset);
        text += m_finder.bytes(m_written, offset);
        text += m_with;
        m_written = offset + m_m;
    }
    void settled(std::size_t offset) override {
        EXPECT_GE(offset, m_settled);
        m_settled = offset;
        if (offset <= m_written) return;
        text += m_finder.bytes(m_written, offset);
        m_written = offset;
    }
    std::vector<std::size_t> offsets;
    Bytes text;

private:
    const StreamFinder& m_finder;
    BytesView m_with;
    std::size_t m_m;
    std::size_t m_written = 0, m_settled = 0;
};

Collect stream(BytesView text, BytesView pattern, BytesView with, std::size_t chunk, StreamFinder& finder) {
    Collect c(finder, with, pattern.size());
    for (std::size_t at = 0; at < text.size(); at += chunk) finder.feed(text.substr(at, chunk), c);
    finder.finish(c);
    return c;
}

// Kilobytes of lead-range bytes, where only the rare ASCII letter shows where a character
// starts: the boundaries must be carried across many chunks.
Bytes long_lead_run(testing::RandomText& random) {
    static const char* const kinds[] = {"\xD6\xD0", "\xCE\xC4", "\xD6", "\x81", "a"};
    Bytes text;
    for (int i = 0; i < 3000; ++i) text += kinds[random.below(40) == 0 ? 4 : random.below(4)];
    return text;
}

TEST(StreamFinderTest, AgreesWithTheWindowsStepsAtEveryChunkSize) {
    testing::RandomText random(77);
    for (int i = 0; i < 600; ++i) {
        if (i % 50 == 0) random.narrow(i == 0 ? 0 : 2 + random.below(4), i % 100 == 50);
        const Bytes text = i % 40 == 39 ? long_lead_run(random) : random.text(40);
        const Bytes pattern = random.pattern(text);
        const Bytes with = random.below(4) == 0 ? pattern + pattern : random.text(3);
        FindOptions options = frDown;
        if (random.coin()) options |= frMatchCase;
        if (random.coin()) options |= frWholeWord;
        const Steps want = window_steps(text, pattern, with, options);
        SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(pattern) + " / " +
                     ::testing::PrintToString(with) + " options " + std::to_string(options));
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                        std::size_t{64}, std::size_t{150}, text.size() + 1}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            StreamFinder finder(pattern, options);
            EXPECT_EQ(stream(text, pattern, {}, chunk, finder).offsets, want.offsets);
            StreamFinder replacer(pattern, options, true, with);
            const Collect r = stream(text, pattern, with, chunk, replacer);
            EXPECT_EQ(r.offsets.size(), want.count);
            EXPECT_TRUE(r.text == want.replaced) << ::testing::PrintToString(r.text);
        }
        if (HasFailure()) return;
    }
}

// A long run without a match keeps only the bytes a match could still start at.
TEST(StreamFinderTest, KeepsOnlyThePatternsWorthOfBytes) {
    StreamFinder finder("\xD6\xD0"
                        "ab",
                        frDown);
    struct : MatchSink {
        void match(std::size_t) override { ++found; }
        void settled(std::size_t offset) override { last = offset; }
        int found = 0;
        std::size_t last = 0;
    } sink;
    finder.feed("\xD6", sink);
    const Bytes chunk(1 << 16, '\xD6');
    for (std::size_t i = 1; i <= 64; ++i) {
        finder.feed(chunk, sink);
        const std::size_t fed = 1 + i * chunk.size();
        EXPECT_EQ(finder.bytes(sink.last, fed).size(), fed - sink.last);
        EXPECT_LE(fed - sink.last, 4u);
    }
    // An odd run of D6: its last byte starts a character, so D6 D0 there is a match.
    finder.feed("\xD0"
                "ab",
                sink);
    finder.finish(sink);
    EXPECT_EQ(sink.found, 1);
}

}  // namespace
}  // namespace kelpo
