// The search over the document's own pieces against the search over its text as one string,
// after random edits and undo: pieces of every length, characters and CR LF split between
// them, long runs of lead bytes whose boundaries come from the buffers' checkpoints.
#include <gtest/gtest.h>

#include "../document/random_bytes.h"
#include "editor/document_text.h"
#include "search/search.h"

namespace kelpo {
namespace {

TEST(DocumentSearch, PiecesFindWhatTheWholeTextFinds) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        testing::RandomBytes rnd(seed, seed % 3 == 0 ? 3000 : 40);
        Document d;
        d.load(rnd.bytes(seed % 5 == 0 ? 30000 : 400));
        const DocumentText sliced(d);
        for (int step = 0; step < 40; ++step) {
            const std::size_t a = rnd.below(d.size() + 1);
            if (rnd.chance(15)) d.undo();
            else d.replace({a, std::min(d.size(), a + rnd.below(3))}, rnd.bytes(rnd.chance(10) ? 5000 : 4));
            const Bytes text = d.text();
            for (int q = 0; q < 4; ++q) {
                const std::size_t at = rnd.below(text.size() + 1);
                const Bytes pattern = text.empty() || rnd.chance(20)
                                          ? rnd.bytes(3)
                                          : text.substr(rnd.below(text.size()), 1 + rnd.below(5));
                const FindOptions o = static_cast<FindOptions>((rnd.chance(50) ? frDown : 0) |
                                                               (rnd.chance(30) ? frWholeWord : 0) |
                                                               (rnd.chance(50) ? frMatchCase : 0));
                ASSERT_EQ(pos_forward(sliced, pattern, at, o), pos_forward(text, pattern, at, o));
                ASSERT_EQ(pos_backward(sliced, pattern, at, o), pos_backward(text, pattern, at, o));
            }
            const Bytes pattern =
                text.empty() ? Bytes("a") : text.substr(rnd.below(text.size()), 1 + rnd.below(3));
            const ReplaceRunResult x = replace_run(sliced, pattern, "r", 0, frDown, npos);
            const ReplaceRunResult y = replace_run(text, pattern, "r", 0, frDown, npos);
            ASSERT_EQ(x.count, y.count);
            Bytes edited = text;
            for (auto it = x.edits.rbegin(); it != x.edits.rend(); ++it)
                edited.replace(it->start, it->length, it->bytes);
            ASSERT_EQ(edited, x.count ? apply_edit(text, y.edit) : text);
        }
        EXPECT_GT(d.piece_count(), 1u);
    }
}

}  // namespace
}  // namespace kelpo
