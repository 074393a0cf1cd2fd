// Document against a plain byte string with a list of whole-text states for undo: random
// sequences of replaces at any offset (inside CR LF and inside characters too), groups, undo
// and redo, checking the text, rows, offsets, boundaries, selection and every notification.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "document/document.h"
#include "document_model.h"
#include "random_bytes.h"

namespace kelpo {
namespace {

using testing::ChangeChecker;
using testing::first_difference;
using testing::Model;
using testing::RandomBytes;

ByteRange random_range(RandomBytes& rnd, std::size_t size) {
    const std::size_t a = rnd.below(size + 1);
    const std::size_t len = rnd.chance(10) ? rnd.below(size - a + 1) : std::min(size - a, rnd.below(6));
    return {a, a + len};
}

// Runs steps of the sequence of seed; the whole document is compared with the model after
// every step from check_from on (the steps before still check what each returns), so a long
// sequence can be checked in parts by tests of their own.
void run_sequence(unsigned seed, std::size_t steps, std::size_t max_insert, std::size_t max_run,
                  std::size_t check_from = 0) {
    RandomBytes rnd(seed, max_run);
    Document d;
    Model m;
    m.now.text = rnd.bytes(rnd.chance(20) ? 0 : 200);
    d.load(Bytes(m.now.text));
    ChangeChecker changes(d);
    for (std::size_t step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        const std::size_t op = rnd.below(100);
        const std::uint64_t revision = d.revision();
        if (op < 55) {
            const ByteRange r = random_range(rnd, m.now.text.size());
            const Bytes bytes = rnd.bytes(rnd.chance(5) ? max_insert : 8);
            std::optional<Selection> after;
            const std::size_t new_size = m.now.text.size() - r.size() + bytes.size();
            if (rnd.chance(30)) after = Selection{rnd.below(new_size + 1), rnd.below(new_size + 1)};
            d.replace(r, bytes, after);
            m.edit(r, bytes, after.value_or(Selection{r.start + bytes.size(), r.start + bytes.size()}));
            if (r.size() || bytes.size()) {
                ASSERT_GT(d.revision(), revision);
            }
        } else if (op < 62) {
            const Selection s{rnd.below(m.now.text.size() + 1), rnd.below(m.now.text.size() + 1)};
            d.set_selection(s);
            m.now.selection = s;
        } else if (op < 70) {
            d.begin_group();
            m.begin_group();
        } else if (op < 78) {
            if (m.in_group()) {
                d.end_group();
                m.end_group();
            }
        } else if (op < 92) {
            if (m.in_group()) {
                EXPECT_THROW(d.undo(), std::logic_error);
            } else {
                ASSERT_EQ(d.undo(), m.undo());
            }
        } else {
            if (m.in_group()) {
                EXPECT_THROW(d.redo(), std::logic_error);
            } else {
                ASSERT_EQ(d.redo(), m.redo());
            }
        }
        const ByteRange r = random_range(rnd, m.now.text.size());
        if (step < check_from) continue;
        ASSERT_EQ(first_difference(d, m), "");
        ASSERT_EQ(changes.problem, "");
        ASSERT_EQ(d.read(r), m.now.text.substr(r.start, r.size()));
    }
}

// The seeds in blocks, one test each, so that no single test runs long under the sanitizers.
class DocumentModelSeeds : public ::testing::TestWithParam<unsigned> {};

constexpr unsigned kShortSeedsPerBlock = 250;

TEST_P(DocumentModelSeeds, RandomEditsUndoRedoAndGroupsAgreeWithAPlainString) {
    const unsigned first = 1 + GetParam() * kShortSeedsPerBlock;
    for (unsigned seed = first; seed < first + kShortSeedsPerBlock; ++seed) {
        ASSERT_NO_FATAL_FAILURE(run_sequence(seed, 30, 40, 40));
        if (HasFatalFailure()) return;
    }
}

// Seeds 1-1500.
INSTANTIATE_TEST_SUITE_P(Blocks, DocumentModelSeeds, ::testing::Range(0u, 6u));

class DocumentModelLongSeeds : public ::testing::TestWithParam<unsigned> {};

constexpr std::size_t kLongSteps = 80;
constexpr unsigned kLongParts = 4;

// Seeds 5000-5007, each sequence of 80 steps checked in four parts of 20: parameter
// 4k + j checks part j of seed 5000 + k, replaying the parts before it.
TEST_P(DocumentModelLongSeeds, LongSequencesWithRunsLongerThanABlock) {
    const unsigned seed = 5000 + GetParam() / kLongParts;
    const std::size_t part = GetParam() % kLongParts;
    const std::size_t steps = kLongSteps / kLongParts;
    // Texts of a few thousand bytes, so lead runs cross the buffers' checkpoint blocks.
    ASSERT_NO_FATAL_FAILURE(run_sequence(seed, (part + 1) * steps, 3000, 2500, part * steps));
}

INSTANTIATE_TEST_SUITE_P(Parts, DocumentModelLongSeeds, ::testing::Range(0u, 8 * kLongParts));

}  // namespace
}  // namespace kelpo
