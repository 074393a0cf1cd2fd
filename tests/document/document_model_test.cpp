// Document against a plain byte string with a list of whole-text states for undo: random
// sequences of replaces at any offset (inside CR LF and inside characters too), groups, undo
// and redo, checking the text, rows, offsets, boundaries, selection and every notification.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "naive_document.h"
#include "random_bytes.h"

namespace kelpo {
namespace {

using testing::naive_boundaries;
using testing::naive_rows;
using testing::RandomBytes;

struct State {
    Bytes text;
    Selection selection;
};

// What the document should be: the text, and the steps as states before and after them.
class Model {
public:
    State now;

    void edit(ByteRange r, BytesView bytes, Selection after) {
        if (r.size() == 0 && bytes.empty()) {
            now.selection = after;
            return;
        }
        const State before = now;
        now.text.replace(r.start, r.size(), bytes);
        now.selection = after;
        m_steps.resize(m_done);
        if (m_depth > 0 && m_group_has_step) {
            m_steps.back().second = now;
            return;
        }
        m_steps.push_back({before, now});
        m_done = m_steps.size();
        m_group_has_step = m_depth > 0;
    }
    void begin_group() {
        if (m_depth++ == 0) m_group_has_step = false;
    }
    void end_group() { --m_depth; }
    bool in_group() const { return m_depth > 0; }
    bool can_undo() const { return m_done > 0; }
    bool can_redo() const { return m_done < m_steps.size(); }
    bool undo() {
        if (m_done == 0) return false;
        now = m_steps[--m_done].first;
        return true;
    }
    bool redo() {
        if (m_done == m_steps.size()) return false;
        now = m_steps[m_done++].second;
        return true;
    }

private:
    std::vector<std::pair<State, State>> m_steps;
    std::size_t m_done = 0;
    int m_depth = 0;
    bool m_group_has_step = false;
};

// The bytes around offset i in hex, for failure messages.
std::string around(BytesView t, std::size_t i) {
    std::string out;
    char buf[4];
    for (std::size_t j = i < 8 ? 0 : i - 8; j < std::min(t.size(), i + 8); ++j) {
        std::snprintf(buf, sizeof buf, j == i ? "|%02X" : " %02X", byte_at(t, j));
        out += buf;
    }
    return out;
}

void expect_same(const Document& d, const Model& m) {
    const Bytes& t = m.now.text;
    ASSERT_EQ(d.size(), t.size());
    ASSERT_EQ(d.text(), t);
    ASSERT_EQ(d.selection(), m.now.selection);
    const auto rows = naive_rows(t);
    ASSERT_EQ(d.row_count(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(d.row_start(r), rows[r].start) << "row " << r;
        ASSERT_EQ(d.row_end(r), rows[r].end) << "row " << r;
    }
    const auto boundary = naive_boundaries(t);
    std::size_t row = 0, last_boundary = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
        while (row + 1 < rows.size() && i >= rows[row + 1].start) ++row;
        ASSERT_EQ(d.row_of(i), row) << "offset " << i;
        if (boundary[i]) last_boundary = i;
        ASSERT_EQ(d.char_start(i), last_boundary) << "offset " << i << ":" << around(t, i);
        std::size_t next = i + 1;
        while (next < t.size() && !boundary[next]) ++next;
        ASSERT_EQ(d.next_char(i), std::min(next, t.size())) << "offset " << i;
        std::size_t prev = i == 0 ? 0 : i - 1;
        while (prev > 0 && !boundary[prev]) --prev;
        ASSERT_EQ(d.prev_char(i), prev) << "offset " << i;
    }
}

// Every notification, applied to the text before it, gives the text after it.
class ChangeChecker {
public:
    explicit ChangeChecker(Document& d) : m_document(d), m_text(d.text()), m_revision(d.revision()) {
        d.subscribe([this](const Change& c) { check(c); });
    }
    std::size_t changes = 0;

private:
    void check(const Change& c) {
        const Bytes now = m_document.text();
        ASSERT_GT(c.revision, m_revision);
        ASSERT_EQ(c.revision, m_document.revision());
        ASSERT_LE(c.start + c.removed, m_text.size());
        ASSERT_EQ(now.size(), m_text.size() - c.removed + c.inserted);
        Bytes expected = m_text;
        expected.replace(c.start, c.removed, now.substr(c.start, c.inserted));
        ASSERT_EQ(expected, now);
        m_text = now;
        m_revision = c.revision;
        ++changes;
    }
    Document& m_document;
    Bytes m_text;
    std::uint64_t m_revision;
};

ByteRange random_range(RandomBytes& rnd, std::size_t size) {
    const std::size_t a = rnd.below(size + 1);
    const std::size_t len = rnd.chance(10) ? rnd.below(size - a + 1) : std::min(size - a, rnd.below(6));
    return {a, a + len};
}

void run_sequence(unsigned seed, std::size_t steps, std::size_t max_insert, std::size_t max_run) {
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
        ASSERT_EQ(d.can_undo(), m.can_undo());
        ASSERT_EQ(d.can_redo(), m.can_redo());
        ASSERT_NO_FATAL_FAILURE(expect_same(d, m));
        const ByteRange r = random_range(rnd, m.now.text.size());
        ASSERT_EQ(d.read(r), m.now.text.substr(r.start, r.size()));
    }
}

TEST(DocumentModel, RandomEditsUndoRedoAndGroupsAgreeWithAPlainString) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        ASSERT_NO_FATAL_FAILURE(run_sequence(seed, 30, 40, 40));
        if (HasFatalFailure()) return;
    }
}

TEST(DocumentModel, LongSequencesWithRunsLongerThanABlock) {
    // Texts of a few thousand bytes, so lead runs cross the buffers' checkpoint blocks.
    for (unsigned seed = 5000; seed < 5008; ++seed) {
        ASSERT_NO_FATAL_FAILURE(run_sequence(seed, 80, 3000, 2500));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace kelpo
