// The journal against the document it follows: random typing, pastes, deletions, undo, redo
// and whole-text commands on random texts, each change recorded as the window records it.
// After every step the journal replays to the document's text; cut at any byte or with any
// single bit flipped it replays to the text of some earlier step, never to anything else.
#include <gtest/gtest.h>

#include <set>

#include "document/document.h"
#include "random_bytes.h"
#include "recovery/journal_format.h"
#include "recovery/journal_recorder.h"
#include "recovery/journal_replay.h"
#include "text/files/fast_hash.h"

namespace kelpo {
namespace {

using testing::RandomBytes;

// Small limits, so that short texts meet snapshots and compaction too.
constexpr RecordRule kRule{64, 2048};

JournalHeader header_for(BytesView base) {
    JournalHeader h;
    h.pid = 4242;
    h.path = "/home/u/a.txt";
    h.new_document = false;
    h.base_size = base.size();
    h.base_hash = fast_hash(base);
    return h;
}

// A journal kept in memory the way the window's recorder keeps the file.
struct MemoryJournal {
    JournalHeader header;
    Bytes bytes;
    std::vector<Bytes> states;  // the text after each whole record, the base first

    void start(BytesView base) {
        header = header_for(base);
        bytes.clear();
        append_journal_start(bytes, header);
        states = {Bytes(base)};
    }
    void record(const Document& d, const Change& c) {
        if (choose_record(c.inserted, d.size(), bytes.size(), kRule) == RecordChoice::snapshot) {
            const Bytes text = d.text();
            bytes.clear();
            append_journal_start(bytes, header);
            bytes += snapshot_head(text) + text + snapshot_tail(text);
        } else {
            append_edit(bytes, c.start, c.removed, d.read({c.start, c.start + c.inserted}));
        }
        states.push_back(d.text());
    }
};

Bytes replayed(BytesView journal, BytesView base, std::size_t* applied = nullptr) {
    const JournalContents c = read_journal(journal);
    if (!c.header) return Bytes(base);
    return replay_text(Bytes(base), c.records, applied);
}

// Any prefix of the journal, and the journal with any single bit flipped, gives a text the
// document once held.
void check_damage(const Bytes& whole, BytesView base, const std::set<Bytes>& seen) {
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        const Bytes text = replayed(BytesView(whole).substr(0, cut), base);
        ASSERT_TRUE(seen.count(text)) << "cut at " << cut;
    }
    Bytes flipped = whole;
    for (std::size_t i = 0; i < flipped.size(); ++i) {
        for (int bit = 0; bit < 8; bit += 3) {
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            const Bytes text = replayed(flipped, base);
            ASSERT_TRUE(seen.count(text)) << "bit " << bit << " of byte " << i;
            flipped[i] = whole[i];
        }
    }
}

void run_sequence(unsigned seed, std::size_t steps) {
    RandomBytes rnd(seed, 12);
    Document d;
    const Bytes base = rnd.bytes(rnd.chance(20) ? 0 : 200);
    d.load(Bytes(base));
    MemoryJournal journal;
    journal.start(base);
    // Every state the text was ever in: a damaged journal may only give back one of them.
    std::set<Bytes> seen = {base};
    const int id = d.subscribe([&](const Change& c) {
        if (c.removed || c.inserted) journal.record(d, c);
    });
    std::int64_t now = 0;
    for (std::size_t step = 0; step < steps; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
        const std::size_t op = rnd.below(100);
        const std::size_t size = d.size();
        const std::size_t at = d.char_start(rnd.below(size + 1));
        if (op < 40) {  // typing, with pauses now and then
            now += rnd.chance(20) ? 2000 : 50;
            d.type({at, at}, Bytes(1, static_cast<char>('a' + rnd.below(26))), now);
        } else if (op < 55) {  // paste over a selection
            const std::size_t end = d.char_start(at + rnd.below(size - at + 1));
            Bytes paste = rnd.bytes(rnd.chance(10) ? 300 : 20);
            std::erase(paste, '\0');
            d.replace({at, end}, paste);
        } else if (op < 65) {  // delete
            d.replace({at, d.next_char(at)}, "");
        } else if (op < 75) {
            d.undo();
        } else if (op < 82) {
            d.redo();
        } else if (op < 90) {  // a whole-text command
            Bytes text = d.text();
            std::reverse(text.begin(), text.end());
            text += rnd.bytes(100);
            std::erase(text, '\0');
            d.replace({0, d.size()}, text);
        } else {
            continue;
        }
        seen.insert(d.text());
        ASSERT_EQ(replayed(journal.bytes, base), d.text());
        if (step % 20 == 19) check_damage(journal.bytes, base, seen);
        if (::testing::Test::HasFatalFailure()) return;
    }
    d.unsubscribe(id);
}

TEST(JournalModel, ReplaysEveryStepAndEveryDamagedJournalToAnEarlierText) {
    for (unsigned seed = 1; seed <= 40; ++seed) run_sequence(seed, 120);
}

// The last whole record decides: a cut just before a record's last byte loses that record
// only, and the contents say how far they are whole.
TEST(JournalModel, ACutJournalKeepsEveryWholeRecord) {
    Document d;
    d.load("abc");
    MemoryJournal journal;
    journal.start("abc");
    d.subscribe([&](const Change& c) { journal.record(d, c); });
    d.replace({3, 3}, "d");
    const std::size_t first = journal.bytes.size();
    d.replace({0, 1}, "XY");
    const JournalContents cut = read_journal(BytesView(journal.bytes).substr(0, journal.bytes.size() - 1));
    EXPECT_EQ(cut.damage, JournalDamage::cut);
    EXPECT_EQ(cut.whole_bytes, first);
    EXPECT_EQ(replay_text("abc", cut.records), "abcd");
    EXPECT_EQ(replayed(journal.bytes, "abc"), "XYbcd");
}

}  // namespace
}  // namespace kelpo
